// Linux desktop services: single instance, screen saver, priority, recent files.
