/*
 * Registers each shell stream factory with its class id, with the core's classes between the
 * settings record's and the window record's.
 */
#include "shell/shellclasses.h"

#include "core/coreclasses.h"
#include "foundation/classregistry.h"
#include "shell/expwininirec.h"
#include "shell/kalvinis.h"
#include "shell/templaterec.h"

void registerShellClasses() {
    registerClass(KalvInis::ClassId, KalvInis::newFromStream);
    registerCoreClasses();
    registerClass(ExpWinIniRec::ClassId, ExpWinIniRec::newFromStream);
    registerClass(TemplateRec::ClassId, TemplateRec::newFromStream);
}
