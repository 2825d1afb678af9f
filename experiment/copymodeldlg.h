#pragma once

#include <memory>

#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

class Equation;

// "Copy Model": a new name for a copy of a model, and whether the copy keeps the parameter values.
class MCopyDlg : public KvDialog {
public:
    // The error of a name equal to the old one.
    static constexpr const char* SameNameText = "Error:  New name must be unique.";

    explicit MCopyDlg(const Equation& model);
    ~MCopyDlg() override = default;

    // Runs the dialog modally; the copy on OK (the caller owns it), else null.
    static std::unique_ptr<Equation> run(const Equation& model);

    // A name equal to the old one (exact comparison) is refused with SameNameText; otherwise the
    // copy under the new name, its fit reset unless "Co~py Parameters" is on.
    bool ok(int source) override;

    std::unique_ptr<Equation> takeCopy() { return std::move(copy_); }
    PmInputline& newName() { return newName_; }
    PmCheckBox& copyParameters() { return copyParameters_; }

private:
    const Equation& model_;
    PmText oldName_;
    PmInputline newName_;
    PmCheckBox copyParameters_;
    std::unique_ptr<Equation> copy_;
};
