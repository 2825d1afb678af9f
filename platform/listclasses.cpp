// Registration of the list control classes.

#include "platform/pmlist.h"

namespace kvwin {

void registerListBoxClass();
void registerComboBoxClass();
void registerMleClass();
void registerValueSetClass();

void registerListControls() {
    registerListBoxClass();
    registerComboBoxClass();
    registerMleClass();
    registerValueSetClass();
}

} // namespace kvwin
