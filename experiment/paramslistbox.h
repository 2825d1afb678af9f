#pragma once

#include "foundation/str.h"
#include "pmframe/pmlistbox.h"

class EqnParam;
class Equation;

// The line of a parameter in a parameter list: with marks, the code-page check mark (251) for a
// fixed parameter, else the bullet (249) for a constrained one, else a blank; then a blank and
// the name. Without marks only the name.
Str paramLine(const EqnParam& p, bool marks);

// The list of a model's parameters (single selection unless setMultiple before attach): each line
// the parameter's name after a mark, the check mark for a fixed parameter, else the bullet for a
// constrained one.
class ParamsListbox : public PmListBox {
public:
    // The model's parameters as items (not owned; null for none).
    ParamsListbox(int itemId, Equation* model);

    // The previous items are forgotten, never deleted (they are a model's parameters), then
    // PmListBox::setItems with the new ones.
    void setItems(Collection* items, bool freeOld) override;
    // The parameter's line (paramLine with marks); false outside the items.
    bool itemText(int index, Str& text) override;

    bool marksShown() const { return marks_ != 0; }

private:
    uint8_t marks_ = 1;
};
