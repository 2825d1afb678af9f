#pragma once

#include "foundation/str.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmtext.h"

// The one-line prompts of dialog 10000 (a prompt text 10001, an entry field 10002, OK and Cancel),
// with the caller's title as caption. Their controls are members.

// Asks for a text: the entry starts with the target's text and takes as many characters as the
// target's capacity; OK copies it into the target without checking it.
class TextDialog : public KvDialog {
public:
    static constexpr int TemplateId = 10000;
    static constexpr int PromptId = 10001;
    static constexpr int EntryId = 10002;

    TextDialog(const char* title, const char* prompt, Str* target);
    ~TextDialog() override = default;

    // The entry's text into the target; true.
    bool ok(int source) override;

    PmText& prompt() { return prompt_; }
    PmInputline& entry() { return entry_; }

private:
    Str* target_;
    PmText prompt_;
    PmInputline entry_;
};

// Asks for a whole number, within a range when one is given: OK refuses (with "Validation Error")
// a text that is no whole number or lies outside the range, and otherwise stores the value.
class IntegerDialog : public KvDialog {
public:
    IntegerDialog(const char* title, const char* prompt, int* target);
    IntegerDialog(const char* title, const char* prompt, int* target, long minimum, long maximum);
    ~IntegerDialog() override = default;

    // The entry's validation (PmDialog::ok); when it passes, the value into the target and true.
    bool ok(int source) override;

    LongInputline& entry() { return entry_; }

private:
    int* target_;
    PmText prompt_;
    LongInputline entry_;
};

// Each runs its dialog modally on the stack; true when it ended with OK.
bool askText(const char* title, const char* prompt, Str* target);
bool askInteger(const char* title, const char* prompt, int* target);
bool askInteger(const char* title, const char* prompt, int* target, long minimum, long maximum);
