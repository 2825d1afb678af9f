/*
 * Builds a plot key as a table: every included, non-null dataset adds one row, written field by
 * field together with the header that row implies. With header set, the first row's header is
 * added twice and the second copy is later overwritten with the separator line; the table then
 * gets one block and its spacing.
 */
#include "experiment/fit/keytable.h"

#include <cmath>
#include <cstdio>

#include "core/dataobject.h"
#include "core/dcolbase.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "foundation/bitlist.h"
#include "foundation/str.h"
#include "foundation/tabletext.h"

namespace {

// A row under construction with the header it implies.
struct Row {
    Str text{""};
    Str header{""};

    // A tab before every field but the first.
    void field(const char* value, const char* title) {
        // The tab goes into both strings at once, so the text and its header always hold the same
        // number of columns.
        if (!text.isEmpty() || !header.isEmpty()) {
            text.appendChar('\t');
            header.appendChar('\t');
        }
        text.append(value);
        header.append(title);
    }
    void number(double value, const char* title) {
        Str cell{""};
        appendTabNumber(cell, value);
        field(cell.text() + 1, title); // without appendTabNumber's own tab
    }
};

// Only the 32 bits of parameterMask are scanned.
constexpr int MaskBits = 32;

} // namespace

void buildKeyTable(TableText& table, const DColBase& datasets, const Bitlist& included,
                   uint16_t contents, uint32_t parameterMask, bool header) {
    table.freeAll();
    bool first = true;
    for (int i = 0; i < datasets.count(); ++i) {
        if (!included.test(static_cast<uint32_t>(i))) continue;
        const XYBas* set = datasets.dataset(i);
        if (!set) continue;
        Row row;
        const auto* data = dynamic_cast<const DataObject*>(set);
        if (contents & KeyContents::Symbol) row.field(" ", "Symbol");
        if (contents & KeyContents::Name)
            row.field(set->name.fileName().text(), data ? "Dataset" : "Fit");
        const Equation* model = data ? data->currentModel() : nullptr;
        if (model && (contents & KeyContents::Parameters)) {
            for (int k = 0; k < MaskBits; ++k) {
                if (!(parameterMask & (1u << k))) continue;
                // A masked index past the model's paramCount still yields (empty) fields, so rows
                // keep the columns the header took from the first row.
                const EqnParam* p = k < model->paramCount() ? model->param(k) : nullptr;
                const char* name = p ? p->name.text() : "";
                if (p)
                    row.number(p->value, name);
                else
                    row.field("", name);
                if (contents & KeyContents::Limits) {
                    // A limit the fit did not determine (NaN) reads "---".
                    if (p && std::isnan(p->cl))
                        row.field("---", "Error");
                    else if (p)
                        row.number(p->cl, "Error");
                    else
                        row.field("", "Error");
                }
            }
            if (contents & KeyContents::ChiSquare) row.number(model->chiSquare, "ChiSq");
        }
        // Only the first added row gives the header.
        if (first && header) {
            table.add(row.header.text());
            table.add(row.header.text());
        }
        first = false;
        table.add(row.text.text());
    }
    // One block over the new rows (the old rows' blocks go with them).
    table.singleBlock();
    table.setSpacing(2, -1);
    // With no row added the table has no header lines to replace; entry 1 is the second header
    // copy.
    if (header && table.count() >= 2) *static_cast<Str*>(table.at(1)) = table.separatorLine(0);
}
