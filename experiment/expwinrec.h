#pragma once

#include "foundation/baseobj.h"
#include "pmframe/toolrecord.h"

class ExpWindow;
class PmWinBase;

// The record of one open tool of an experiment window, kept under the tool's key. Deleting the
// record deletes the tool. A tool that ends reports it (postClosed) and does not delete itself:
// the window removes the record.
class ExpWinRec : public BaseObj, public ToolRecord {
public:
    // What the opener hands the tool (a text window's table), and the maker of the tool.
    using Maker = PmWinBase* (*)(ExpWinRec* record);

    ExpWinRec(ExpWindow* owner, int key, void* data);
    ExpWinRec(const ExpWinRec&) = delete;
    ExpWinRec& operator=(const ExpWinRec&) = delete;
    // Deletes the tool when there is one.
    ~ExpWinRec() override;

    int32_t classId() const override { return 0; }
    // Records are never copied.
    BaseObj* clone() const override { return nullptr; }

    // ToolRecord: the owner's client window, experiment and graph; UM_CHILD_CLOSED posted.
    HWND ownerWindow() const override;
    Experiment* experiment() const override;
    DataGraph* graph() const override;
    void postClosed() override;

    // The tool gets the focus (nothing without tool).
    void activate();
    // The tool's canClose with reason 0; true without tool.
    bool canClose();
    // Sends the tool UM_EXP_CHANGED (mp1 the owner window, mp2 its experiment).
    void notifyChanged();
    // The owner's frame position and size; false without owner.
    bool ownerFramePos(RECTL& rect) const;
    MRESULT sendToOwner(ULONG msg, MPARAM mp1, MPARAM mp2) const;
    void ownerCommand(USHORT commandId, USHORT source);
    // The tools call it after they changed the experiment: the owner's noteChange (true,
    // recompute).
    void changedExperiment(bool recompute);

    int key() const { return key_; }
    ExpWindow* owner() const { return owner_; }
    PmWinBase* tool() const { return tool_; }
    // The tool once made (owned from then on); null forgets it without deleting.
    void setTool(PmWinBase* tool) { tool_ = tool; }
    void* data() const { return data_; }

private:
    int key_;
    ExpWindow* owner_;
    PmWinBase* tool_ = nullptr;
    void* data_;
};
