#pragma once

#include <string>

// The one way in for every reader of a file that the program saves (experiments, plate
// templates, window sets, the model library, the settings, the history, the text files it reads
// back): a file that a save cut short left unfinished is finished before anything reads it, or
// refused with the message that says why, so that no reader takes the marked bytes for its
// file, calls the file damaged, offers to remove it, or saves over it later.

// What openSavedFile found.
struct SavedFileOpen {
    // The file may be read as it is: whole, finished now, or missing or not to be opened, which
    // its reader reports as it would.
    bool readable = true;
    // When not readable, the message to show in the program's words (unfinishedSaveMessage),
    // naming the file by its full path: it was left unfinished and where the saved version is
    // kept, it is damaged, or another program is saving it. The file is then left as it is.
    std::string refusal;
};

// Readies the file at path (behind its links) to be read: finishes the save of it that was cut
// short (finishUnfinishedSave), then, once it is whole, removes what saves of it killed before
// their rename left beside it (removeLeftTemporaries). A reader that is refused shows the
// refusal the way it shows its errors and reads nothing, writes nothing.
SavedFileOpen openSavedFile(const std::string& path);
