#pragma once

// Reads the statements of a resource script: DLGTEMPLATE (with its DIALOG and the items),
// MENU, STRINGTABLE, and POINTER / ICON / BITMAP naming PNG files. Ids, positions and styles are
// constant expressions of numbers, #define'd names and the platform's constants (resstyles.h).

#include <map>
#include <string>
#include <utility>

#include "tools/kvrc/rcmodel.h"
#include "tools/kvrc/rcpreprocessor.h"

namespace kvrc {

class Parser {
public:
    explicit Parser(Preprocessor& source) : source_(source) {}

    // The whole script; throws RcError at the first fault.
    Script parse();

private:
    struct Value {
        int64_t value = 0;
        bool isLong = false; // a number with an L suffix took part (CTLDATA stores it as 32 bits)
    };
    struct Style {
        uint32_t on = 0;  // bits named
        uint32_t off = 0; // bits named after NOT: taken away, also from the defaults
        uint32_t apply(uint32_t defaults) const { return (defaults | on) & ~off; }
    };

    const Token& peek();
    Token take();
    bool isKeyword(const Token& t, const char* keyword) const;
    bool acceptKeyword(const char* keyword);
    bool acceptPunct(const char* punct);
    void expectComma(const std::string& after);
    void expectBegin(const std::string& what);
    bool atEnd(); // END or '}'
    void skipLoadOptions();
    [[noreturn]] void fail(const Token& at, const std::string& message) const;
    // a op b for op '+', '-', '*', '/' or '%' (b not 0); fails at op when it overflows 64 bits.
    int64_t arithmetic(const Token& op, int64_t a, int64_t b) const;

    Value expression();
    Value orExpression();
    Value xorExpression();
    Value andExpression();
    Value shiftExpression();
    Value addExpression();
    Value mulExpression();
    Value unaryExpression();
    Value primary();
    Style style();

    uint16_t id(const std::string& what);
    int16_t coordinate(const std::string& what);
    uint32_t styleValue(const Token& at, int64_t value);
    std::string text(const std::string& what);
    bool atText();

    void dialogTemplate(Script& script);
    void dialogItem(Dialog& dialog, const Token& keyword);
    void itemExtras(std::vector<uint8_t>* controlData, std::vector<PresParam>& presParams);
    // Fails on a combo box item whose style names more than one kind (CBS_SIMPLE, CBS_DROPDOWN,
    // CBS_DROPDOWNLIST), the defaults of its statement included.
    void checkComboKind(const DialogItem& item, const Token& keyword) const;
    void menu(Script& script);
    void menuItems(std::vector<MenuItem>& items);
    void stringTable(Script& script);
    void accelTable(Script& script);
    void image(Script& script, ImageKind kind, const Token& keyword);
    void noteDefinition(const std::string& kind, uint16_t id, const Token& at);

    class Nesting;

    Preprocessor& source_;
    int depth_ = 0; // of expressions or of submenus, whichever is being read
    Token current_;
    bool havePeek_ = false;
    std::map<std::pair<std::string, uint16_t>, std::pair<std::string, int>>
        defined_; // -> file, line
};

} // namespace kvrc
