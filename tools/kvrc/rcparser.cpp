/*
 * Turns the tokens of one resource script into a Script by recursive descent: parse() reads each
 * top-level keyword and hands off to the dialog, menu, string table, accelerator table or image
 * reader, which share the helpers for ids, coordinates, quoted text, styles and the integer
 * expression grammar. One token of lookahead is kept in current_ and havePeek_, so peek() and
 * take() are the only calls that advance the token source. Ids of each resource kind are recorded
 * in defined_ across the whole script to catch duplicates, and depth_ counts recursion for both
 * expressions and submenus. The first fault throws RcError with the file and line, which ends the
 * parse.
 */
#include "tools/kvrc/rcparser.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/resstyles.h"

namespace kvrc {

namespace {

// Required means quoted text must come first; Optional takes text only when the next token is a
// string; IconId reads a numeric id instead and stores it as "#n" text.
enum class TextRule { Required, Optional, IconId };

// The item statements of a dialog: their class, the style bits they start from, and whether the
// statement opens with a text.
struct ControlKind {
    const char* keyword;
    const char* className; // a WC_ name; CONTROL names its own
    const char* defaults;  // style names joined by '|'
    TextRule text;
};

// Looked up by keyword in dialogItem; the defaults are turned into bits by namedStyle for each
// item, and a style given in the script is applied on top of them.
constexpr ControlKind controlKinds[] = {
    {"CONTROL", nullptr, "WS_VISIBLE", TextRule::Required},
    {"PUSHBUTTON", "WC_BUTTON", "BS_PUSHBUTTON|WS_TABSTOP|WS_VISIBLE", TextRule::Required},
    {"DEFPUSHBUTTON", "WC_BUTTON", "BS_PUSHBUTTON|BS_DEFAULT|WS_TABSTOP|WS_VISIBLE",
     TextRule::Required},
    {"CHECKBOX", "WC_BUTTON", "BS_CHECKBOX|WS_TABSTOP|WS_VISIBLE", TextRule::Required},
    {"AUTOCHECKBOX", "WC_BUTTON", "BS_AUTOCHECKBOX|WS_TABSTOP|WS_VISIBLE", TextRule::Required},
    {"RADIOBUTTON", "WC_BUTTON", "BS_RADIOBUTTON|WS_TABSTOP|WS_VISIBLE", TextRule::Required},
    {"AUTORADIOBUTTON", "WC_BUTTON", "BS_AUTORADIOBUTTON|WS_TABSTOP|WS_VISIBLE",
     TextRule::Required},
    {"LTEXT", "WC_STATIC", "SS_TEXT|DT_LEFT|DT_TOP|DT_WORDBREAK|WS_GROUP|WS_VISIBLE",
     TextRule::Required},
    {"RTEXT", "WC_STATIC", "SS_TEXT|DT_RIGHT|DT_TOP|DT_WORDBREAK|WS_GROUP|WS_VISIBLE",
     TextRule::Required},
    {"CTEXT", "WC_STATIC", "SS_TEXT|DT_CENTER|DT_TOP|DT_WORDBREAK|WS_GROUP|WS_VISIBLE",
     TextRule::Required},
    {"GROUPBOX", "WC_STATIC", "SS_GROUPBOX|WS_GROUP|WS_VISIBLE", TextRule::Required},
    {"ICON", "WC_STATIC", "SS_ICON|WS_VISIBLE", TextRule::IconId},
    {"ENTRYFIELD", "WC_ENTRYFIELD", "ES_LEFT|WS_TABSTOP|WS_VISIBLE", TextRule::Required},
    {"LISTBOX", "WC_LISTBOX", "WS_TABSTOP|WS_VISIBLE", TextRule::Optional},
    {"COMBOBOX", "WC_COMBOBOX", "CBS_SIMPLE|WS_TABSTOP|WS_VISIBLE", TextRule::Required},
    {"MLE", "WC_MLE", "WS_TABSTOP|WS_VISIBLE", TextRule::Required},
    {"SPINBUTTON", "WC_SPINBUTTON", "WS_TABSTOP|WS_VISIBLE", TextRule::Optional},
    {"VALUESET", "WC_VALUESET", "WS_TABSTOP|WS_VISIBLE", TextRule::Optional},
    {"SLIDER", "WC_SLIDER", "WS_TABSTOP|WS_VISIBLE", TextRule::Optional},
};

// Accepted after a resource id and dropped; nothing from them reaches the Script.
constexpr const char* loadOptions[] = {"LOADONCALL",  "PRELOAD",  "MOVEABLE", "FIXED",
                                       "DISCARDABLE", "SEGALIGN", "PURE",     "IMPURE"};

// Recognised only so that the message says they are not supported rather than calling the keyword
// unknown.
constexpr const char* unsupportedResources[] = {"HELPTABLE", "HELPSUBTABLE", "RCINCLUDE",
                                                "RCDATA",    "RESOURCE",     "FONT",
                                                "CODEPAGE",  "ASSOCTABLE"};

// Splits on '|' and ORs the value of each name; the optional from resStyleValue is dereferenced
// unchecked, so every name passed in must be non-empty and known to it. For "A|B", start goes 0,
// 2, then 4, which is past the size of 3 and ends the loop.
uint32_t namedStyle(const std::string& names) {
    uint32_t bits = 0;
    size_t start = 0;
    while (start <= names.size()) {
        size_t bar = names.find('|', start);
        if (bar == std::string::npos) bar = names.size();
        bits |= static_cast<uint32_t>(*resStyleValue(names.substr(start, bar - start)));
        start = bar + 1;
    }
    return bits;
}

// Appends the low size bytes of value, least significant first: 0x1234 with size 2 gives 0x34,
// 0x12.
void putWord(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The cast to unsigned char keeps toupper defined for bytes above 127; keywords are matched
// case-insensitively through this.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Caps recursion so a deeply nested input fails with a message instead of exhausting the stack.
constexpr int maxExpressionDepth = 200;
constexpr int maxMenuDepth = 32;

} // namespace

// Counts one level of nesting while it lasts; too many levels is a fault of the script.
class Parser::Nesting {
public:
    // The count is undone before throwing because a constructor that throws leaves no object, so
    // the destructor would never decrement it.
    Nesting(int& depth, const Token& at, const char* what, int limit) : depth_(depth) {
        if (++depth_ > limit) {
            --depth_;
            throw RcError(at.fileName(), at.line, std::string(what) + " nested too deeply");
        }
    }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& depth_;
};

// Reports at the token's own file and line, which can be a header rather than the script itself.
void Parser::fail(const Token& at, const std::string& message) const {
    throw RcError(at.fileName(), at.line, message);
}

// current_ holds the peeked token, or after take() the one just taken; the next peek() overwrites
// it, so callers copy a Token they need to keep.
const Token& Parser::peek() {
    if (!havePeek_) {
        current_ = source_.next();
        havePeek_ = true;
    }
    return current_;
}

Token Parser::take() {
    peek();
    havePeek_ = false;
    return current_;
}

// keyword must already be upper case, since only the token's text is raised.
bool Parser::isKeyword(const Token& t, const char* keyword) const {
    return t.kind == TokenKind::Identifier && upper(t.text) == keyword;
}

bool Parser::acceptKeyword(const char* keyword) {
    if (!isKeyword(peek(), keyword)) return false;
    take();
    return true;
}

bool Parser::acceptPunct(const char* punct) {
    if (!peek().isPunct(punct)) return false;
    take();
    return true;
}

void Parser::expectComma(const std::string& after) {
    if (!acceptPunct(","))
        fail(peek(), "expected ',' after " + after + ", found " + peek().describe());
}

void Parser::expectBegin(const std::string& what) {
    if (!acceptKeyword("BEGIN") && !acceptPunct("{"))
        fail(peek(), "expected BEGIN to open " + what + ", found " + peek().describe());
}

// Consumes the closing END or '}' when it returns true; reaching the end of the input inside a
// block is a fault rather than a silent close.
bool Parser::atEnd() {
    if (acceptKeyword("END") || acceptPunct("}")) return true;
    if (peek().kind == TokenKind::End) fail(peek(), "END missing at the end of the file");
    return false;
}

void Parser::skipLoadOptions() {
    while (std::any_of(std::begin(loadOptions), std::end(loadOptions),
                       [this](const char* option) { return isKeyword(peek(), option); }))
        take();
}

// Expressions: C's integer operators from '|' down to unary '-', '~' and '!', on 64 bits.

int64_t Parser::arithmetic(const Token& op, int64_t a, int64_t b) const {
    // Handles '+', '-' and '*'; every other operator is taken as '/' or '%', whose caller has
    // already rejected a zero divisor. Unary minus arrives here as 0 - v, so negating INT64_MIN is
    // reported as overflow.
    int64_t result = 0;
    bool overflow = false;
    if (op.text == "+") {
        overflow = __builtin_add_overflow(a, b, &result);
    } else if (op.text == "-") {
        overflow = __builtin_sub_overflow(a, b, &result);
    } else if (op.text == "*") {
        overflow = __builtin_mul_overflow(a, b, &result);
    } else {
        // The one quotient of 64-bit values that does not fit.
        overflow = a == INT64_MIN && b == -1;
        if (!overflow) result = op.text == "/" ? a / b : a % b;
    }
    if (overflow) fail(op, "the value at '" + op.text + "' does not fit in 64 bits");
    return result;
}

// Precedence from lowest: '|', '^', '&', shifts, '+' and '-', then '*', '/' and '%', then unary
// operators. The result counts as long when any operand had an L suffix, which decides the width
// of CTLDATA words.
Parser::Value Parser::expression() {
    return orExpression();
}

Parser::Value Parser::orExpression() {
    Value v = xorExpression();
    while (acceptPunct("|")) {
        Value r = xorExpression();
        v = {v.value | r.value, v.isLong || r.isLong};
    }
    return v;
}

Parser::Value Parser::xorExpression() {
    Value v = andExpression();
    while (acceptPunct("^")) {
        Value r = andExpression();
        v = {v.value ^ r.value, v.isLong || r.isLong};
    }
    return v;
}

Parser::Value Parser::andExpression() {
    Value v = shiftExpression();
    while (acceptPunct("&")) {
        Value r = shiftExpression();
        v = {v.value & r.value, v.isLong || r.isLong};
    }
    return v;
}

Parser::Value Parser::shiftExpression() {
    Value v = addExpression();
    for (;;) {
        Token op = peek();
        if (!op.isPunct("<<") && !op.isPunct(">>")) return v;
        take();
        Value r = addExpression();
        // Counts up to 32 are allowed, all defined on 64 bits; the left shift runs on the unsigned
        // value so a negative operand shifts without undefined behaviour. Example: 1 << 31 gives
        // 2147483648, which still fits in 32 unsigned bits.
        if (r.value < 0 || r.value > 32)
            fail(op, "shift by " + std::to_string(r.value) + " is out of range");
        v.value = op.text == "<<" ? static_cast<int64_t>(static_cast<uint64_t>(v.value) << r.value)
                                  : v.value >> r.value;
        v.isLong |= r.isLong;
    }
}

Parser::Value Parser::addExpression() {
    Value v = mulExpression();
    for (;;) {
        Token op = peek();
        // op is copied before the accept, so arithmetic gets the operator's text and its position
        // for any message.
        if (acceptPunct("+") || acceptPunct("-")) {
            Value r = mulExpression();
            v = {arithmetic(op, v.value, r.value), v.isLong || r.isLong};
        } else {
            return v;
        }
    }
}

Parser::Value Parser::mulExpression() {
    Value v = unaryExpression();
    for (;;) {
        Token op = peek();
        if (!op.isPunct("*") && !op.isPunct("/") && !op.isPunct("%")) return v;
        take();
        Value r = unaryExpression();
        // Zero divisors are rejected here, before arithmetic, for both '/' and '%'.
        if (op.text != "*" && r.value == 0) fail(op, "division by zero");
        v.value = arithmetic(op, v.value, r.value);
        v.isLong |= r.isLong;
    }
}

Parser::Value Parser::unaryExpression() {
    // Nesting by parentheses and unary operators recurses; a script has no use for deep nesting.
    Nesting nesting(depth_, peek(), "expression", maxExpressionDepth);
    // The token is copied before acceptPunct consumes it, so a negation overflow is reported at
    // the '-'.
    if (Token op = peek(); acceptPunct("-")) {
        Value v = unaryExpression();
        return {arithmetic(op, 0, v.value), v.isLong};
    }
    if (acceptPunct("+")) return unaryExpression();
    if (acceptPunct("~")) {
        Value v = unaryExpression();
        // The complement of a 32-bit quantity, as the C++ side computes it on ULONG.
        return {static_cast<int64_t>(~static_cast<uint32_t>(v.value)), v.isLong};
    }
    if (acceptPunct("!")) {
        Value v = unaryExpression();
        // Yields exactly 0 or 1, keeping the operand's long flag.
        return {v.value == 0 ? 1 : 0, v.isLong};
    }
    return primary();
}

Parser::Value Parser::primary() {
    Token t = take();
    // A number keeps the L suffix flag the token carries.
    if (t.kind == TokenKind::Number) return {t.value, t.longNumber};
    if (t.isPunct("(")) {
        Value v = expression();
        if (!acceptPunct(")")) fail(peek(), "expected ')', found " + peek().describe());
        return v;
    }
    if (t.kind == TokenKind::Identifier) {
        // Names resolve only through the style table and never count as long, whatever their size.
        if (auto value = resStyleValue(t.text)) return {*value, false};
        fail(t, "unknown name '" + t.text + "'");
    }
    fail(t, "expected a number or a name, found " + t.describe());
}

// Terms marked NOT collect in off and the rest in on, so apply can both add to and take from a
// base. Each term is read at the '^' level, which leaves '|' to this loop, so NOT can follow any
// bar, as in "A | NOT B".
Parser::Style Parser::style() {
    Style s;
    // An empty field gives a Style with no bits set either way.
    if (peek().isPunct(",")) return s; // left empty, as in "..., , FCF_TITLEBAR"
    do {
        bool negate = acceptKeyword("NOT");
        Token at = peek();
        uint32_t bits = styleValue(at, xorExpression().value);
        (negate ? s.off : s.on) |= bits;
    } while (acceptPunct("|"));
    return s;
}

uint32_t Parser::styleValue(const Token& at, int64_t value) {
    // Accepts -2^31 to 2^32-1; negatives wrap to their two's complement, so -1 becomes 0xFFFFFFFF.
    if (value < INT32_MIN || value > static_cast<int64_t>(UINT32_MAX))
        fail(at, "the value " + std::to_string(value) + " does not fit in 32 bits");
    return static_cast<uint32_t>(value);
}

uint16_t Parser::id(const std::string& what) {
    Token at = peek();
    int64_t value = expression().value;
    // Negative ids wrap into 16 bits: -1 is stored as 65535.
    if (value < -32768 || value > 65535)
        fail(at, what + " " + std::to_string(value) + " is out of range (-32768 to 65535)");
    return static_cast<uint16_t>(value);
}

int16_t Parser::coordinate(const std::string& what) {
    Token at = peek();
    int64_t value = expression().value;
    // Unlike ids, coordinates are signed, so 40000 is rejected here.
    if (value < -32768 || value > 32767)
        fail(at, what + " " + std::to_string(value) + " is out of range (-32768 to 32767)");
    return static_cast<int16_t>(value);
}

bool Parser::atText() {
    return peek().kind == TokenKind::String;
}

std::string Parser::text(const std::string& what) {
    if (!atText()) fail(peek(), "expected " + what + " in quotes, found " + peek().describe());
    std::string s;
    while (atText()) s += take().text; // adjacent strings join, as in C
    return s;
}

void Parser::noteDefinition(const std::string& kind, uint16_t id, const Token& at) {
    // Keyed by kind and id, so a menu and a dialog may share an id. Every string table shares the
    // kind "string", so one string id used in two tables is also a duplicate.
    auto [it, inserted] =
        defined_.emplace(std::make_pair(kind, id), std::make_pair(at.fileName(), at.line));
    if (!inserted) {
        const auto& [file, line] = it->second;
        // Names the first definition as "line N" within the same file and as "file:N" when it came
        // from another file.
        std::string where = (file == at.fileName() ? "line " : file + ":") + std::to_string(line);
        fail(at, kind + " " + std::to_string(id) + " is defined twice (first at " + where + ")");
    }
}

// Runs until the end token; each statement reads its whole block, so the next token taken is
// always another statement keyword.
Script Parser::parse() {
    Script script;
    for (;;) {
        Token t = take();
        if (t.kind == TokenKind::End) return script;
        if (t.kind != TokenKind::Identifier)
            fail(t, "expected a resource statement, found " + t.describe());
        std::string keyword = upper(t.text);
        if (keyword == "DLGTEMPLATE") {
            dialogTemplate(script);
        } else if (keyword == "MENU") {
            menu(script);
        } else if (keyword == "STRINGTABLE") {
            stringTable(script);
        } else if (keyword == "ACCELTABLE") {
            accelTable(script);
        } else if (keyword == "POINTER") {
            image(script, ImageKind::Pointer, t);
        } else if (keyword == "ICON") {
            image(script, ImageKind::Icon, t);
        } else if (keyword == "BITMAP") {
            image(script, ImageKind::Bitmap, t);
        } else if (std::find(std::begin(unsupportedResources), std::end(unsupportedResources),
                             keyword) != std::end(unsupportedResources)) {
            fail(t, keyword + " resources are not supported");
        } else {
            fail(t, "unknown resource statement '" + t.text + "'");
        }
    }
}

// Shape: DLGTEMPLATE id [options] BEGIN DIALOG "title", id, x, y, cx, cy [, style [, frame flags]]
// [extras] BEGIN items END END.
void Parser::dialogTemplate(Script& script) {
    Token at = peek();
    Dialog dialog;
    dialog.resourceId = id("dialog template id");
    noteDefinition("dialog template", dialog.resourceId, at);
    skipLoadOptions();
    expectBegin("the dialog template");
    if (!acceptKeyword("DIALOG")) fail(peek(), "expected DIALOG, found " + peek().describe());
    dialog.title = text("the dialog's title");
    expectComma("the dialog's title");
    dialog.windowId = id("dialog id");
    expectComma("the dialog's id");
    dialog.x = coordinate("x");
    expectComma("the dialog's x");
    dialog.y = coordinate("y");
    expectComma("the dialog's y");
    dialog.cx = coordinate("width");
    expectComma("the dialog's width");
    dialog.cy = coordinate("height");
    if (acceptPunct(",")) {
        // Applied to 0, so NOT terms have nothing to clear in a dialog's style or frame flags.
        dialog.style = style().apply(0);
        if (acceptPunct(",")) dialog.frameFlags = style().apply(0);
    }
    // nullptr makes CTLDATA at dialog level a fault while PRESPARAMS is still accepted.
    itemExtras(nullptr, dialog.presParams);
    expectBegin("the dialog's items");
    // Item id to the line that first used it, for duplicates within this one dialog.
    std::map<uint16_t, int> itemIds;
    while (!atEnd()) {
        Token keyword = take();
        dialogItem(dialog, keyword);
        const DialogItem& item = dialog.items.back();
        // 0 and 0xFFFF (as written, -1) are exempt, so many items may share them.
        if (item.id != 0 && item.id != 0xFFFF) {
            auto [it, inserted] = itemIds.emplace(item.id, keyword.line);
            if (!inserted)
                fail(keyword, "item id " + std::to_string(item.id) + " is used twice in dialog " +
                                  std::to_string(dialog.resourceId) + " (first at line " +
                                  std::to_string(it->second) + ")");
        }
    }
    // The loop above consumed the END of the items block; this consumes the END opened before
    // DIALOG.
    if (!atEnd())
        fail(peek(), "expected END to close the dialog template, found " + peek().describe());
    script.dialogs.push_back(std::move(dialog));
}

// Matches the keyword against the control table, then reads the optional text, id, x, y, width and
// height in that order. CONTROL alone reads its class after the height, and any kind may add a
// style and CTLDATA or PRESPARAMS lines.
void Parser::dialogItem(Dialog& dialog, const Token& keyword) {
    const ControlKind* kind = nullptr;
    for (const auto& k : controlKinds) {
        if (isKeyword(keyword, k.keyword)) kind = &k;
    }
    if (kind == nullptr)
        fail(keyword, "expected a dialog item or END, found " + keyword.describe());
    std::string name = upper(keyword.text);

    DialogItem item;
    item.line = keyword.line;
    if (kind->text == TextRule::IconId) {
        // ICON 5 gives the text "#5"; an icon item never takes quoted text.
        item.text = "#" + std::to_string(id("icon id"));
        expectComma("the icon id");
    } else if (kind->text == TextRule::Required || atText()) {
        item.text = text("the " + name + "'s text");
        expectComma("the " + name + "'s text");
    }
    item.id = id("item id");
    expectComma("the item id");
    item.x = coordinate("x");
    expectComma("x");
    item.y = coordinate("y");
    expectComma("y");
    item.cx = coordinate("width");
    expectComma("the width");
    item.cy = coordinate("height");

    uint32_t defaults = namedStyle(kind->defaults);
    // resClassName gives null for an unknown name, which is what tells a known WC_ name apart in
    // the CONTROL branch below.
    if (kind->className != nullptr) {
        item.className = resClassName(kind->className);
    } else {
        expectComma("the height");
        Token at = take();
        if (at.kind == TokenKind::String) {
            if (at.text.empty()) fail(at, "a window class name cannot be empty");
            item.className = at.text;
        } else if (at.kind == TokenKind::Identifier && resClassName(at.text) != nullptr) {
            item.className = resClassName(at.text);
        } else if (at.kind == TokenKind::Identifier) {
            fail(at, "unknown window class '" + at.text + "'");
        } else {
            fail(at, "expected a window class (WC_ name or a class name in quotes), found " +
                         at.describe());
        }
    }
    // With no style field the table's defaults stand; a given style adds to them and its NOT terms
    // clear them.
    item.style = acceptPunct(",") ? style().apply(defaults) : defaults;
    checkComboKind(item, keyword);
    itemExtras(&item.controlData, item.presParams);
    dialog.items.push_back(std::move(item));
}

// A combo box is simple, drop-down or drop-down list: one of the three. COMBOBOX starts from
// CBS_SIMPLE and adds what the script gives, so "CBS_DROPDOWNLIST" alone would ask for two kinds
// at once (an always open list that takes no typing); the script must take the default away.
void Parser::checkComboKind(const DialogItem& item, const Token& keyword) const {
    // Computed once, on the first call.
    static const std::string comboClass = resClassName("WC_COMBOBOX");
    if (item.className != comboClass) return;
    const uint32_t kinds = item.style & namedStyle("CBS_SIMPLE|CBS_DROPDOWN|CBS_DROPDOWNLIST");
    // x & (x - 1) is zero only when at most one bit is set, so no combo bits at all also passes.
    if ((kinds & (kinds - 1)) == 0) return;
    std::string named;
    for (const char* name : {"CBS_SIMPLE", "CBS_DROPDOWN", "CBS_DROPDOWNLIST"})
        if (kinds & namedStyle(name)) named += std::string(named.empty() ? "" : " and ") + name;
    fail(keyword, "a combo box cannot be " + named + " at once" +
                      (isKeyword(keyword, "COMBOBOX") && (kinds & namedStyle("CBS_SIMPLE"))
                           ? " (COMBOBOX is CBS_SIMPLE unless the style says NOT CBS_SIMPLE)"
                           : ""));
}

// CTLDATA and PRESPARAMS lines after a dialog or an item.
void Parser::itemExtras(std::vector<uint8_t>* controlData, std::vector<PresParam>& presParams) {
    // Any number of CTLDATA and PRESPARAMS lines may follow, in any order, until another token is
    // seen.
    for (;;) {
        Token keyword = peek();
        if (isKeyword(keyword, "CTLDATA")) {
            take();
            if (controlData == nullptr) fail(keyword, "CTLDATA belongs to a dialog item");
            if (!controlData->empty()) fail(keyword, "a second CTLDATA for the same item");
            do {
                // Strings are copied with a terminating zero. The continue jumps to the loop's
                // comma test, so a string and a number can follow each other in one list.
                if (atText()) {
                    std::string s = text("a string");
                    controlData->insert(controlData->end(), s.begin(), s.end());
                    controlData->push_back(0);
                    continue;
                }
                Token at = peek();
                Value v = expression();
                // Values with an L suffix take 4 bytes, others 2, all low byte first: CTLDATA 5,
                // 7L, "ab" gives 05 00, 07 00 00 00, 61 62 00.
                if (v.isLong) {
                    putWord(*controlData, styleValue(at, v.value), 4);
                } else {
                    if (v.value < -32768 || v.value > 65535)
                        fail(at, "the value " + std::to_string(v.value) +
                                     " does not fit in a 16-bit word (write it with an L suffix "
                                     "for 32 bits)");
                    putWord(*controlData, static_cast<uint32_t>(v.value), 2);
                }
            } while (acceptPunct(","));
        } else if (isKeyword(keyword, "PRESPARAMS")) {
            take();
            PresParam param;
            Token at = peek();
            // The attribute must fit in 32 bits like a style, then a comma before its values.
            param.attribute = styleValue(at, expression().value);
            expectComma("the presentation parameter");
            do {
                if (atText()) {
                    std::string s = text("a string");
                    param.value.insert(param.value.end(), s.begin(), s.end());
                    param.value.push_back(0);
                } else {
                    Token valueAt = peek();
                    // Numbers here always take 4 bytes, L suffix or not.
                    putWord(param.value, styleValue(valueAt, expression().value), 4);
                }
            } while (acceptPunct(","));
            presParams.push_back(std::move(param));
        } else {
            return;
        }
    }
}

// Shape: MENU id [options] BEGIN items END.
void Parser::menu(Script& script) {
    Token at = peek();
    Menu menu;
    menu.id = id("menu id");
    noteDefinition("menu", menu.id, at);
    skipLoadOptions();
    expectBegin("the menu");
    menuItems(menu.items);
    script.menus.push_back(std::move(menu));
}

void Parser::menuItems(std::vector<MenuItem>& items) {
    // depth_ is the same counter unaryExpression uses, so menu levels open here also count toward
    // the expression limit of expressions inside them.
    Nesting nesting(depth_, peek(), "submenu", maxMenuDepth);
    const uint32_t textStyle = namedStyle("MIS_TEXT");
    const uint32_t otherKinds = namedStyle("MIS_SEPARATOR|MIS_BITMAP|MIS_OWNERDRAW");
    const uint32_t submenuStyle = namedStyle("MIS_SUBMENU");
    while (!atEnd()) {
        Token keyword = take();
        bool submenu = isKeyword(keyword, "SUBMENU");
        if (!submenu && !isKeyword(keyword, "MENUITEM"))
            fail(keyword, "expected MENUITEM, SUBMENU or END, found " + keyword.describe());
        MenuItem item;
        // MENUITEM SEPARATOR carries only the separator style, with no text and id 0.
        if (!submenu && acceptKeyword("SEPARATOR")) {
            item.style = static_cast<uint16_t>(namedStyle("MIS_SEPARATOR"));
            items.push_back(std::move(item));
            continue;
        }
        item.text = text("the menu item's text");
        expectComma("the menu item's text");
        item.id = id("menu item id");
        uint32_t itemStyle = textStyle;
        if (acceptPunct(",")) {
            Style given = style();
            // MIS_TEXT is the base unless the style names another item kind, so MIS_BITMAP alone
            // does not also get the text bit; NOT terms clear from that base.
            itemStyle = given.apply((given.on & otherKinds) ? 0 : textStyle);
            if (acceptPunct(",")) {
                Token at = peek();
                uint32_t attribute = style().apply(0);
                if (attribute > 0xFFFF) fail(at, "menu item attributes are 16 bits");
                item.attribute = static_cast<uint16_t>(attribute);
            }
        }
        // The submenu bit is added after the style is applied, so NOT MIS_SUBMENU cannot remove it
        // from a SUBMENU.
        if (submenu) itemStyle |= submenuStyle;
        // Checked only after the submenu bit is added, since that bit is part of what is stored.
        if (itemStyle > 0xFFFF) fail(keyword, "menu item styles are 16 bits");
        item.style = static_cast<uint16_t>(itemStyle);
        if (submenu) {
            expectBegin("the submenu");
            menuItems(item.children);
        }
        items.push_back(std::move(item));
    }
}

// Shape: STRINGTABLE [options] BEGIN id [,] "text" ... END; the table itself has no id, and each
// string id is checked across the whole script.
void Parser::stringTable(Script& script) {
    skipLoadOptions();
    expectBegin("the string table");
    while (!atEnd()) {
        Token at = peek();
        StringEntry entry;
        entry.id = id("string id");
        noteDefinition("string", entry.id, at);
        acceptPunct(",");
        entry.text = text("the string");
        script.strings.push_back(std::move(entry));
    }
}

// ACCELTABLE id BEGIN key, command [, option]... END. The key is a character in quotes ("^c" is
// Ctrl+C) or a number or VK_ name; the options are the AF_ flags without their prefix.
void Parser::accelTable(Script& script) {
    // Each name maps to the style named "AF_" plus the name, so the list must match the names
    // resStyleValue knows.
    static const char* const options[] = {"CHAR", "VIRTUALKEY", "SCANCODE",   "SHIFT", "CONTROL",
                                          "ALT",  "LONEKEY",    "SYSCOMMAND", "HELP"};
    const uint32_t kinds = namedStyle("AF_CHAR|AF_VIRTUALKEY|AF_SCANCODE");
    Token at = peek();
    AccelTable table;
    table.id = id("accelerator table id");
    noteDefinition("accelerator table", table.id, at);
    skipLoadOptions();
    expectBegin("the accelerator table");
    while (!atEnd()) {
        AccelEntry entry;
        Token keyAt = peek();
        if (atText()) {
            std::string key = text("the key");
            // "^c" sets AF_CONTROL and keeps 'c' unchanged; a lone "^" is one character and stays
            // the caret itself.
            if (key.size() == 2 && key[0] == '^') {
                entry.flags |= static_cast<uint16_t>(namedStyle("AF_CONTROL"));
                key.erase(0, 1);
            }
            if (key.size() != 1) fail(keyAt, "an accelerator key in quotes is one character");
            // Through unsigned char, bytes above 127 become keys 128 to 255 rather than negative
            // values.
            entry.key = static_cast<unsigned char>(key[0]);
            entry.flags |= static_cast<uint16_t>(namedStyle("AF_CHAR"));
        } else {
            entry.key = id("accelerator key");
        }
        expectComma("the accelerator key");
        entry.command = id("accelerator command");
        while (acceptPunct(",")) {
            Token option = take();
            bool known = false;
            for (const char* name : options) {
                if (!isKeyword(option, name)) continue;
                entry.flags |= static_cast<uint16_t>(namedStyle(std::string("AF_") + name));
                known = true;
            }
            if (!known) fail(option, "unknown accelerator option " + option.describe());
        }
        // A key given as a number with no CHAR, VIRTUALKEY or SCANCODE option is taken as a
        // character.
        if (!(entry.flags & kinds)) entry.flags |= static_cast<uint16_t>(namedStyle("AF_CHAR"));
        table.entries.push_back(entry);
    }
    script.accelTables.push_back(std::move(table));
}

// Shape: POINTER, ICON or BITMAP id [options] "file.png"; the file is found through the token
// source, read whole and checked to be a PNG.
void Parser::image(Script& script, ImageKind kind, const Token& keyword) {
    static const char* const kindNames[] = {"", "pointer", "icon", "bitmap"};
    // Indexed by the enum's value, 1 to 3; entry 0 is never used.
    const std::string kindName = kindNames[static_cast<int>(kind)];
    Token at = peek();
    Image image;
    image.kind = kind;
    image.id = id(kindName + " id");
    noteDefinition(kindName, image.id, at);
    skipLoadOptions();
    Token fileToken = peek();
    if (fileToken.kind != TokenKind::String)
        fail(fileToken, "expected the " + kindName + "'s PNG file name in quotes after " +
                            keyword.text + " " + std::to_string(image.id) + ", found " +
                            fileToken.describe());
    std::string fileName = text("the file name");
    auto path = source_.findFile(fileName, fileToken);
    std::ifstream in(path, std::ios::binary);
    image.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end is the expected way a read stops, so only a stream that stopped for another
    // reason, including one that never opened, is a fault.
    if (!in.good() && !in.eof()) fail(fileToken, "cannot read '" + fileName + "'");
    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto& png = image.png;
    // 24 bytes cover the 8-byte signature, the first chunk's 4-byte length and 4-byte type, then
    // the width and height that start at offsets 16 and 20.
    if (png.size() < 24 || !std::equal(std::begin(signature), std::end(signature), png.begin()) ||
        !std::equal(png.begin() + 12, png.begin() + 16, "IHDR"))
        fail(fileToken, "'" + fileName + "' is not a PNG file");
    auto bigEndian = [&png](size_t at) {
        return static_cast<int32_t>((uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) |
                                    (uint32_t(png[at + 2]) << 8) | png[at + 3]);
    };
    image.width = bigEndian(16);
    image.height = bigEndian(20);
    // Sizes of 2^31 or more turn negative through the int32_t cast and are rejected here along
    // with zero.
    if (image.width <= 0 || image.height <= 0) fail(fileToken, "'" + fileName + "' has no pixels");
    script.images.push_back(std::move(image));
}

} // namespace kvrc
