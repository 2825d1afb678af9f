#pragma once

#include <string>
#include <vector>

#include "pmframe/pmwinbase.h"

class PlateWindow;
class XYData;
struct PlateWell;

// One well of a plate window: a child window (item id index + 1) at its cell, showing the
// plate model's well. Data view: the well's texts (wellDataLines) and its curve scaled to the
// plate's range, with the best line when asked; a deleted well stays empty. Template view: the
// markup in its template's colour, a deleted well crossed out. Clicks and sweeps select wells,
// button 2 shows the plate's pop-up menu, the pointer on a well shows its status text.
class WellWindow : public PmWinBase {
public:
    WellWindow(int index, PlateWindow* plate);

    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // A child of the plate's client at the well's cell, at the bottom of the z-order.
    bool createWindow() override;
    // Nothing while the plate is being built.
    MRESULT onPaint() override;
    // Undelete, the sample and Control commands for this well (or the plate's selection when
    // the well is in it), clear markup of this well; everything else goes to the plate.
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The well's status text in the plate's status line.
    bool showStatusHelp(int helpId, const char* text) override;

    // Draws the well into ps (0: a clipped space of its own).
    void paint(HPS ps);
    void repaint();
    int index() const { return index_; }
    // The well's regression line over the regression window as a dataset the showing graph
    // owns (no points without a dataset or without a line). Call under the plate's data hold.
    XYData* bestLine() const;

private:
    PlateWell& well() const;
    bool selected() const;
    void paintTemplate(HPS ps, const RECTL& box);
    void paintData(HPS ps, const RECTL& box);
    void drawLines(HPS ps, const std::vector<std::string>& lines);
    void drawCurve(HPS ps);
    void setSampleHere(uint8_t sampleNumber);
    void showPopup(MPARAM mp1, MPARAM mp2);

    int index_;
    PlateWindow* plate_;
};
