/*
 * Keeps one style per dataset for the Plot Options tool. The constructor reads the datasets'
 * styles into a working copy and a saved copy. view summarises the selected styles as three-state
 * controls, and collect writes the controls back into the working styles. apply copies the working
 * styles onto the datasets, and the bulk commands change only working styles, so apply must follow
 * before the plot changes. undo restores the saved copy and applies it.
 */
#include "experiment/ops/plotoptions.h"

#include "core/dcolbase.h"
#include "core/xybas.h"

namespace {

// Same order as the dirs arrays of the view and the input: up, down, left, right.
constexpr uint32_t DirectionFlags[4] = {DF_YERR_UP, DF_YERR_DOWN, DF_XERR_LEFT, DF_XERR_RIGHT};
// Draw Error Bars counts as on when any one direction is set.
constexpr uint32_t AnyErrorBar = DF_YERR_UP | DF_YERR_DOWN | DF_XERR_LEFT | DF_XERR_RIGHT;

// Seven values of 0 or 1 in view's order: line, symbol, error bars, then the four directions. view
// turns them into StateMixed where the selected datasets disagree.
std::array<uint8_t, 7> statesOf(const DatasetStyle& s) {
    return {static_cast<uint8_t>((s.flags & DF_LINE) != 0),
            static_cast<uint8_t>((s.flags & DF_MARKERS) != 0),
            static_cast<uint8_t>((s.flags & AnyErrorBar) != 0),
            static_cast<uint8_t>((s.flags & DF_YERR_UP) != 0),
            static_cast<uint8_t>((s.flags & DF_YERR_DOWN) != 0),
            static_cast<uint8_t>((s.flags & DF_XERR_LEFT) != 0),
            static_cast<uint8_t>((s.flags & DF_XERR_RIGHT) != 0)};
}

} // namespace

PlotOptions::PlotOptions(const DataCollection& datasets) {
    for (int i = 0; i < datasets.count(); ++i) {
        const XYBas* d = datasets.dataset(i);
        DatasetStyle s;
        s.flags = d->flags;
        s.colour = d->colour;
        s.thick = d->thickLine;
        s.symbol = d->markerSymbol;
        s.size = d->markerSize;
        // The fixed-colour bit is kept apart as userColour; apply puts it back into the flags.
        s.userColour = (d->flags & DF_FIXED_COLOUR) != 0;
        working_.push_back(s);
    }
    // This copy is what undo returns to.
    saved_ = working_;
}

PlotOptionsView PlotOptions::view(const std::vector<int>& selected) const {
    PlotOptionsView v;
    std::vector<int> chosen;
    for (int i : selected)
        if (valid(i)) chosen.push_back(i);
    const std::size_t n = chosen.size();
    // With no valid selection the first dataset is shown, and every control is disabled below
    // because n is 0. With no datasets at all, the view keeps its defaults.
    const DatasetStyle* first = n ? &working_[chosen[0]] : (count() ? &working_[0] : nullptr);
    if (first) {
        auto states = statesOf(*first);
        v.thick = first->thick ? StateOn : StateOff;
        v.size = first->size;
        for (std::size_t k = 1; k < n; ++k) {
            const DatasetStyle& other = working_[chosen[k]];
            const auto own = statesOf(other);
            for (std::size_t s = 0; s < states.size(); ++s)
                if (own[s] != states[s]) states[s] = StateMixed;
            if ((other.thick != 0) != (first->thick != 0)) v.thick = StateMixed;
        }
        // Entry 2, the any-error-bar summary, becomes Draw Error Bars; entries 3 to 6 become the
        // four directions.
        for (int s = 0; s < 3; ++s) v.draw[s] = states[s];
        for (int s = 0; s < 4; ++s) v.dirs[s] = states[3 + s];
        // The lists show a symbol or colour only when every selected dataset has it: a row kept
        // from before (a pick undone, another selection) would show what OK does not apply.
        bool sameSymbol = n > 0, sameColour = n > 0;
        for (std::size_t k = 1; k < n; ++k) {
            sameSymbol = sameSymbol && working_[chosen[k]].symbol == first->symbol;
            sameColour = sameColour && working_[chosen[k]].colour == first->colour;
        }
        if (sameSymbol)
            v.symbolRow = first->symbol >= 1 && first->symbol <= 11 ? first->symbol - 1 : 0;
        if (sameColour) {
            v.showColour = true;
            v.colour = first->colour;
        }
    }
    const bool any = n > 0;
    v.drawBoxes = any;
    // A control that depends on a draw box stays enabled while that box is on or mixed.
    v.thickBox = any && v.draw[0] != StateOff;
    v.sizeSpin = any && v.draw[1] != StateOff;
    v.symbolList = v.sizeSpin;
    v.dirBoxes = any && v.draw[2] != StateOff;
    // All Same and Unique need at least two datasets.
    v.groupButtons = n >= 2;
    return v;
}

void PlotOptions::collect(const std::vector<int>& selected, const PlotOptionsInput& input) {
    // The size the spin box showed is the first dataset's, so a size the user left alone is not
    // forced onto datasets that differ.
    const PlotOptionsView shown = view(selected);
    int chosenCount = 0;
    // Only valid indexes count, so a selection with one valid dataset always takes the spin box's
    // size.
    for (int i : selected) chosenCount += valid(i) ? 1 : 0;
    for (int i : selected) {
        if (!valid(i)) continue;
        DatasetStyle& s = working_[static_cast<std::size_t>(i)];
        // A mixed draw box leaves each dataset's flag as it was.
        if (input.draw[0] == StateOff)
            s.flags &= ~DF_LINE;
        else if (input.draw[0] == StateOn) {
            s.flags |= DF_LINE;
            // Thickness changes only when Draw Line is on; a mixed thick box keeps each dataset's
            // own.
            if (input.thick != StateMixed) s.thick = input.thick;
        }
        if (input.draw[1] == StateOff)
            s.flags &= ~DF_MARKERS;
        else if (input.draw[1] == StateOn) {
            s.flags |= DF_MARKERS;
            // Example: two datasets of sizes 3 and 5 show 3. Leaving 3 keeps 3 and 5, while
            // entering 4 sets both to 4.
            if (chosenCount == 1 || input.size != shown.size)
                s.size = static_cast<uint8_t>(input.size);
            // List rows count from 0 and symbols from 1.
            if (input.symbolPicked) s.symbol = static_cast<uint8_t>(input.symbolRow + 1);
        }
        if (input.draw[2] == StateOff)
            s.flags &= ~AnyErrorBar;
        else if (input.draw[2] == StateOn)
            for (int k = 0; k < 4; ++k) {
                // An undecided direction counts as on.
                if (input.dirs[k] != StateOff)
                    s.flags |= DirectionFlags[k];
                else
                    s.flags &= ~DirectionFlags[k];
            }
        // A picked colour equal to the dataset's own does not mark it as chosen by the user.
        if (input.colourPicked && input.colour != s.colour) {
            s.userColour = true;
            s.colour = input.colour;
        }
    }
}

void PlotOptions::apply(DataCollection& datasets) const {
    // Only indexes present both in the working styles and in the collection are written.
    const int n = std::min(count(), datasets.count());
    for (int i = 0; i < n; ++i) {
        const DatasetStyle& s = working_[static_cast<std::size_t>(i)];
        XYBas* d = datasets.dataset(i);
        // The user-colour mark is written as DF_FIXED_COLOUR, set or cleared.
        d->flags = s.userColour ? (s.flags | DF_FIXED_COLOUR) : (s.flags & ~DF_FIXED_COLOUR);
        d->thickLine = s.thick;
        d->markerSymbol = s.symbol;
        d->colour = s.colour;
        d->markerSize = s.size;
    }
}

void PlotOptions::undo(DataCollection& datasets) {
    // The working styles also return to the opening, so a later collect starts from there.
    working_ = saved_;
    apply(datasets);
}

void PlotOptions::allSameSymbol(const std::vector<int>& selected) {
    // Nothing happens when the first selected index is out of range, even if later ones are valid.
    if (selected.empty() || !valid(selected[0])) return;
    const uint8_t symbol = working_[selected[0]].symbol;
    for (int i : selected)
        if (valid(i)) working_[i].symbol = symbol;
}

void PlotOptions::allSameColour(const std::vector<int>& selected) {
    if (selected.empty() || !valid(selected[0])) return;
    const int32_t colour = working_[selected[0]].colour;
    for (int i : selected)
        if (valid(i) && working_[i].colour != colour) {
            working_[i].colour = colour;
            working_[i].userColour = true;
        }
}

void PlotOptions::uniqueSymbols(const std::vector<int>& selected) {
    int symbol = 1;
    for (int i : selected) {
        if (!valid(i)) continue;
        working_[i].symbol = static_cast<uint8_t>(symbol);
        // Invalid indexes use up no symbol. Example: 13 valid datasets get 1 to 11, then 1 and 2.
        symbol = symbol >= 11 ? 1 : symbol + 1;
    }
}

void PlotOptions::uniqueColours(const std::vector<int>& selected, const std::vector<int32_t>& table,
                                int background) {
    const int used = static_cast<int>(table.size());
    int usable = 0;
    // Counts entries other than the background's; a background index outside the table leaves
    // every entry usable.
    for (int k = 0; k < used; ++k) usable += k != background ? 1 : 0;
    if (usable == 0) return;
    int next = 0;
    for (int i : selected) {
        if (!valid(i)) continue;
        // Example: with 4 entries and background 1, the datasets get entries 0, 2, 3, 0, 2 and so
        // on.
        if (next >= used) next = 0;
        if (next == background) ++next;
        // When skipping the background runs past the end, counting restarts at the first entry
        // that is not the background.
        if (next >= used) next = background == 0 ? 1 : 0;
        working_[i].colour = table[static_cast<std::size_t>(next)];
        // Table colours count as automatic, so the user-colour mark is cleared.
        working_[i].userColour = false;
        ++next;
    }
}
