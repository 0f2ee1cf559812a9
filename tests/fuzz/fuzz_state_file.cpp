// The state file's reader on any bytes: what it accepts keeps every bound,
// every entry it kept is found again by its key, and its saved text loads
// into the same state and saves to the same text.

#include "FuzzInput.h"

#include "unicode/ProgramStateFile.h"

using namespace namido;

namespace {

// The limits are inclusive: a list of exactly kRememberedFiles entries passes, one more aborts.
// The lists are checked as parsed, so an input that names more entries must already have been cut
// down or refused by the parser.
void CheckBounds(const StateLists& lists) {
    fuzz::Require(lists.resume.size() <= kRememberedFiles, "resume places keep their bound");
    fuzz::Require(lists.fileTracks.size() <= kRememberedFiles, "file choices keep their bound");
    fuzz::Require(lists.folderTracks.size() <= kRememberedFolders,
                  "folder choices keep their bound");
    fuzz::Require(lists.subtitleDelays.size() <= kRememberedFiles,
                  "subtitle delays keep their bound");
    fuzz::Require(lists.soundDelays.size() <= kRememberedDevices, "sound delays keep their bound");
}

// Looks up every entry by its own key and expects its own value back. This also rules out
// duplicate keys with different values: if two resume entries shared path and identity but held
// places 10 and 20, one lookup result could not equal both, and the run would abort.
void CheckLookups(const ProgramState& state) {
    const StateLists& lists = state.lists();
    for (const ResumeEntry& entry : lists.resume)
        fuzz::Require(state.resumePlace(entry.path, entry.identity) == entry.place,
                      "a resume place is found by its file");
    for (const FileTracksEntry& entry : lists.fileTracks) {
        // The kind is part of the key, so two differing choices of one kind in the same entry
        // would fail here.
        for (const TrackChoice& choice : entry.choices) {
            fuzz::Require(state.fileTrackChoice(entry.path, entry.identity, choice.kind) == choice,
                          "a file's choice is found by its file and kind");
            // The entry's own choices stand in for a file's streams; only that some stream is
            // found is checked, not which one.
            fuzz::Require(FindChosenStream(choice, entry.choices).has_value(),
                          "a choice finds itself among the streams");
        }
    }
    for (const FolderTracksEntry& entry : lists.folderTracks) {
        for (const TrackChoice& choice : entry.choices) {
            fuzz::Require(state.folderTrackChoice(entry.folder, choice.kind) == choice,
                          "a folder's choice is found by its folder and kind");
            // Only the kind of the carried choice is compared, not the whole choice as in the
            // lookup above.
            const std::optional<TrackChoice> carried = CarryChoice(choice, entry.choices);
            fuzz::Require(carried && carried->kind == choice.kind,
                          "a choice carries to streams that hold it, as a choice of its kind");
        }
    }
    for (const SubtitleDelayEntry& entry : lists.subtitleDelays)
        fuzz::Require(state.subtitleDelayMs(entry.path, entry.identity) == entry.delayMs,
                      "a subtitle delay is found by its file");
    for (const SoundDelayEntry& entry : lists.soundDelays)
        fuzz::Require(state.soundDelayMs(entry.device) == entry.delayMs,
                      "a sound delay is found by its device");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Refusing the input is a valid outcome; the properties below apply only to what was accepted.
    const std::optional<ProgramState> read = ParseProgramState(fuzz::Bytes(data, size));
    if (!read)
        return 0;
    CheckBounds(read->lists());
    CheckLookups(*read);

    // The reference is this first saved text, not the fuzzer's input, which need not be in the
    // form the writer produces.
    const QByteArray text = SerializeProgramState(*read);
    const std::optional<ProgramState> again = ParseProgramState(text);
    fuzz::Require(again && *again == *read, "a saved state loads into the same state");
    // Require aborts on failure, so again holds a value by this point.
    fuzz::Require(SerializeProgramState(*again) == text, "a loaded state saves to the same text");
    return 0;
}
