#pragma once

#include <vector>

#include "dataedit/ops/combine.h"
#include "pmframe/pmlistbox.h"

// The list of the auto-average tool's groups, one line per group: its variable value as the
// program writes a number (Str's float form). The groups are the dialog's; the box only reads them.
class ValListBox : public PmListBox {
public:
    ValListBox(int itemId, const std::vector<ValueGroup>* groups, bool multiple);

    int itemCount() const override;
    bool itemText(int index, Str& text) override;

private:
    const std::vector<ValueGroup>* groups_;
};
