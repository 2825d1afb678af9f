#include <gtest/gtest.h>

#include <cstring>

#include "platform/pmstyles.h"

// The window manager's and graphics' own constants agree with the resource compiler's table.
#define KALVOR_CHECK_STYLE(name, value)                                                            \
    static_assert(static_cast<int64_t>(name) == static_cast<int64_t>(value), #name);
KALVOR_RES_STYLES_DECLARED(KALVOR_CHECK_STYLE)
#undef KALVOR_CHECK_STYLE

TEST(ResourceStyles, ScriptNamesResolveToTheCodesConstants) {
    EXPECT_EQ(resStyleValue("WS_TABSTOP"), static_cast<int64_t>(WS_TABSTOP));
    EXPECT_EQ(resStyleValue("BS_PUSHBUTTON"), static_cast<int64_t>(BS_PUSHBUTTON));
    EXPECT_STREQ(resClassName("WC_LISTBOX"), WC_LISTBOX);
}
