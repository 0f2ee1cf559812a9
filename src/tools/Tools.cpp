// Snapshot and codec windows, media type descriptions.
