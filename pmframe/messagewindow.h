#pragma once

#include <array>
#include <cstdint>

#include "pmframe/pmwindow.h"

// A modeless message window (class "MessageBox"): a titled frame with a dialog border and up to
// three lines of word-wrapped static text, for messages that stay on the screen while the program
// goes on. Half the desktop wide, centred on its parent window.
class MessageBox : public PmWindow {
public:
    // Makes and shows the window as a child of owner (0: the active framework window) with
    // lineCount lines (at most 3); line 1 shows text. Without a frame or without lines the object
    // is left without windows.
    MessageBox(uint32_t lineCount, const char* title, const char* text, HWND owner = 0);
    ~MessageBox() override = default;

    // Fills the update rectangle pale grey.
    MRESULT onPaint() override;

    // Sets the text of line 1, 2 or 3; false for any other line or one that does not exist.
    bool setLine(uint32_t line, const char* text);
    // Line 1.
    void setText(const char* text) override;

    uint32_t lineCount() const { return lineCount_; }
    HWND lineWindow(uint32_t line) const { return line >= 1 && line <= 3 ? lines_[line - 1] : 0; }

private:
    uint32_t lineCount_;
    std::array<HWND, 3> lines_{};
};

// A new one-line message window "Kalvor Message" over the active window.
MessageBox* showMessageWindow(const char* text);
