/*
 * Implements the one-line text and integer prompts and the functions that run them modally. Each
 * dialog holds its prompt text and entry field as members. It adds them as children that it does
 * not own, and on OK copies the entry into the caller's target.
 */
#include "pmframe/promptdialogs.h"

namespace {

int capacityOf(const Str* target) {
    // A null target or one with no capacity still gives the entry a length of 1.
    return target && target->capacity() > 0 ? target->capacity() : 1;
}

} // namespace

// ---- TextDialog ----

TextDialog::TextDialog(const char* title, const char* prompt, Str* target)
    : KvDialog(TemplateId, title), target_(target), prompt_(PromptId, prompt ? prompt : ""),
      entry_(EntryId, target ? target->text() : "", capacityOf(target)) {
    // The children are members destroyed with the dialog, so the dialog must not delete them
    // itself.
    setChildrenNotOwned(true);
    addChild(&prompt_);
    addChild(&entry_);
}

bool TextDialog::ok(int) {
    Str text;
    // The base class's ok is not called, so the text is taken as it stands.
    entry_.getText(text);
    if (target_) *target_ = text.text();
    return true;
}

// ---- IntegerDialog ----

IntegerDialog::IntegerDialog(const char* title, const char* prompt, int* target)
    : KvDialog(TextDialog::TemplateId, title), target_(target),
      prompt_(TextDialog::PromptId, prompt ? prompt : ""),
      entry_(TextDialog::EntryId, target ? *target : 0) {
    setChildrenNotOwned(true);
    addChild(&prompt_);
    addChild(&entry_);
}

IntegerDialog::IntegerDialog(const char* title, const char* prompt, int* target, long minimum,
                             long maximum)
    : KvDialog(TextDialog::TemplateId, title), target_(target),
      prompt_(TextDialog::PromptId, prompt ? prompt : ""),
      entry_(TextDialog::EntryId, target ? *target : 0, minimum, maximum) {
    setChildrenNotOwned(true);
    addChild(&prompt_);
    addChild(&entry_);
}

bool IntegerDialog::ok(int source) {
    // A refusal from the entry's validation keeps the dialog open with the target unchanged. So
    // does a text getInt cannot read.
    if (!PmDialog::ok(source)) return false;
    int value = 0;
    if (!entry_.getInt(value)) return false;
    if (target_) *target_ = value;
    return true;
}

// ---- the prompts ----

bool askText(const char* title, const char* prompt, Str* target) {
    TextDialog dialog(title, prompt, target);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

bool askInteger(const char* title, const char* prompt, int* target) {
    IntegerDialog dialog(title, prompt, target);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

bool askInteger(const char* title, const char* prompt, int* target, long minimum, long maximum) {
    IntegerDialog dialog(title, prompt, target, minimum, maximum);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}
