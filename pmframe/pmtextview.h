#pragma once

#include <istream>
#include <vector>

#include "foundation/str.h"
#include "platform/pmlist.h"
#include "pmframe/pmcontrol.h"

// Lines of text in a multi-line entry field (MLE), imported and exported through one buffer that
// is registered with the field on attach (and again, larger, when a longer line needs it).
class PmTextView : public PmControl {
public:
    // The buffer holds at least the text's length + 1 bytes.
    PmTextView(int itemId, const Str& text, int capacity);
    PmTextView(int itemId, int capacity);

    // PmWinBase::attach; the buffer registered, line ends taken as they are, then the text.
    void attach() override;
    // Every line exported in order, appended to text (emptied first); true.
    bool getText(Str& text) override;

    LONG textLength() const;
    LONG lineCount() const;
    // The text and a line end imported at *at (the end for a negative *at); *at is advanced past
    // it. The count imported.
    LONG insertLine(const char* text, LONG* at);
    void appendLine(const char* text);
    // The last n lines shown (from line 0 when there are fewer), as many of them as the field
    // holds: the last line always stands whole in view, the cursor at its start.
    void showLastLines(int n);
    // Everything deleted.
    void clearText();
    // Each line of the stream (up to 255 characters) appended, with the view's updates off; stops
    // at the first failing import. True when every line went in.
    bool appendStream(std::istream& in);

    const Str& initialText() const { return text_; }
    int capacity() const { return static_cast<int>(buffer_.size()); }

private:
    // The buffer holds at least n bytes (registered again when it grew); false without window.
    void ensureBuffer(std::size_t n);

    Str text_;
    std::vector<char> buffer_;
};
