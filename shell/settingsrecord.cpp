#include "shell/settingsrecord.h"

#include "pmframe/systemobj.h"
#include "shell/kalvinis.h"

bool loadSettingsRecord(const SystemObj& store, KalvInis& record, const WindowRect& desktop) {
    std::unique_ptr<BaseObj> stored = store.get(KalvInis::SettingsKey);
    if (!stored || stored->classId() != KalvInis::ClassId) {
        record.freeAll();
        record.defaultRect(desktop);
        return false;
    }
    auto* found = static_cast<KalvInis*>(stored.release());
    record.freeAll();
    record.mainRect = found->mainRect;
    // The stored buffer exactly, so that the record written back is the record read.
    record.dataPath.setCapacity(found->dataPath.capacity());
    record.dataPath = found->dataPath.text();
    record.flag = found->flag;
    // The remembered windows move over; the emptied copy is deleted.
    record.addAll(found, true);
    return true;
}

bool storeSettingsRecord(SystemObj& store, KalvInis& record, const char* dataDirectory) {
    record.dataPath = dataDirectory ? dataDirectory : "";
    record.dataPath.shrink();
    return store.put(KalvInis::SettingsKey, record);
}
