#include "dataedit/ops/plotselected.h"

#include <algorithm>

#include "core/experiment.h"
#include "core/xybas.h"
#include "dataedit/ops/datasetlock.h"
#include "foundation/bitlist.h"

bool plotSelected(Experiment& e, const Bitlist& positions, DatasetLock* lock, Str& status) {
    status.assign("");
    LockHold hold(lock);
    const int n = std::min<int>(e.count(), static_cast<int>(positions.highest()) + 1);
    bool any = false;
    for (int i = 0; i < n && !any; ++i) any = positions.test(static_cast<uint32_t>(i));
    if (!any) {
        status.assign("No datasets have been selected.");
        return false;
    }
    for (int i = 0; i < e.count(); ++i) {
        XYBas* d = e.dataset(i);
        if (i < n && positions.test(static_cast<uint32_t>(i)))
            d->flags |= DF_SHOWN;
        else
            d->flags &= ~DF_SHOWN;
    }
    return true;
}
