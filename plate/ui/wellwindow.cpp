#include "plate/ui/wellwindow.h"

#include <algorithm>
#include <cstring>

#include "core/xybas.h"
#include "plate/platemodel.h"
#include "plate/ui/platewindow.h"
#include "plate/wellcurve.h"
#include "plate/wellstatistics.h"
#include "plate/welltexts.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmstyles.h"
#include "platform/pmwin.h"
#include "resources/plateuires.h"
#include "shell/templaterec.h"

namespace {

constexpr LONG TextLeft = 8;
constexpr LONG TextTop = 16;
constexpr LONG LineStep = 15;

void fillAndFrame(HPS ps, const RECTL& box, LONG fill, LONG frame) {
    const POINTL origin{box.xLeft, box.yBottom};
    const POINTL corner{box.xRight - 1, box.yTop - 1};
    GpiSetColor(ps, fill);
    GpiMove(ps, &origin);
    GpiBox(ps, DRO_OUTLINEFILL, &corner, 0, 0);
    GpiSetColor(ps, frame);
    GpiMove(ps, &origin);
    GpiBox(ps, DRO_OUTLINE, &corner, 0, 0);
}

void text(HPS ps, LONG x, LONG y, const std::string& s) {
    const POINTL at{x, y};
    GpiCharStringAt(ps, &at, static_cast<LONG>(s.size()), s.c_str());
}

} // namespace

WellWindow::WellWindow(int index, PlateWindow* plate) : index_(index), plate_(plate) {
    itemId_ = static_cast<uint32_t>(index + 1);
}

PlateWell& WellWindow::well() const {
    return *plate_->model().well(index_);
}

bool WellWindow::selected() const {
    return plate_->model().selection.test(static_cast<uint32_t>(index_));
}

bool WellWindow::createWindow() {
    previous_ = WinDefWindowProc;
    registerPmClass(0, "WellWindow", 0); // an existing class is fine
    const std::string id = TemplateRec::wellId(index_).text();
    const int cx = plate_->cellWidth();
    const int cy = plate_->cellHeight();
    setCreatingObject(this);
    const HWND made =
        WinCreateWindow(parent_, "WellWindow", id.c_str(),
                        WS_VISIBLE | WS_CLIPSIBLINGS | WS_PARENTCLIP | WS_SYNCPAINT | WS_TABSTOP,
                        cx * (index_ % PlateModel::Columns),
                        (PlateModel::Rows - 1 - index_ / PlateModel::Columns) * cy, cx, cy, parent_,
                        HWND_BOTTOM, itemId_, nullptr, nullptr);
    setCreatingObject(nullptr);
    if (!made) return false;
    window_ = made;
    return true;
}

MRESULT WellWindow::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    PlateModel& model = plate_->model();
    const USHORT keys = SHORT2FROMMP(mp2);
    switch (msg) {
    case WM_BUTTON1DOWN:
        // The sweep needs the button state of the plate, which the wells cover.
        plate_->mouseFlags |= 1;
        plate_->ctrlFlags = (keys & KC_CTRL) ? 1 : 0;
        break;
    case WM_BUTTON1UP:
        plate_->mouseFlags &= ~1u;
        break;
    case WM_MOUSEMOVE:
        if (plate_->statusWell != index_) showStatusHelp(0, nullptr);
        if ((plate_->mouseFlags & 3) == 3 && !selected()) {
            model.selection.set(static_cast<uint32_t>(index_));
            repaint();
        }
        break;
    case WM_BUTTON1CLICK:
        if (keys & KC_CTRL) {
            model.selection.set(static_cast<uint32_t>(index_), !selected());
            repaint();
        } else {
            const bool was = selected();
            plate_->clearSelection();
            if (!was) {
                model.selection.set(static_cast<uint32_t>(index_));
                repaint();
            }
        }
        return MRFROMLONG(1);
    case WM_CONTEXTMENU:
        showPopup(mp1, mp2);
        return MRFROMLONG(1);
    case WM_BEGINSELECT:
        if (!(plate_->ctrlFlags & 1)) plate_->clearSelection();
        plate_->mouseFlags |= 2;
        break;
    case WM_ENDSELECT:
        plate_->mouseFlags &= ~2u;
        break;
    default:
        break;
    }
    return PmWinBase::windowProc(msg, mp1, mp2);
}

void WellWindow::showPopup(MPARAM mp1, MPARAM mp2) {
    LONG x = SHORT1FROMMP(mp1);
    LONG y = SHORT2FROMMP(mp1);
    if (SHORT2FROMMP(mp2)) {
        RECTL box{};
        WinQueryWindowRect(window_, &box);
        x = (box.xLeft + box.xRight) / 2;
        y = (box.yBottom + box.yTop) / 2;
    }
    const HWND menu = plate_->popupMenu();
    if (!menu) {
        DosBeep(3000, 50);
        return;
    }
    plate_->updateMenu(menu);
    WinPopupMenu(window_, window_, menu, x, y, 0,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}

MRESULT WellWindow::onPaint() {
    const HPS ps = WinBeginPaint(window_, 0, nullptr);
    if (ps && !plate_->building()) paint(ps);
    if (ps) WinEndPaint(ps);
    return nullptr;
}

void WellWindow::repaint() {
    if (window_ && !plate_->building()) WinInvalidateRect(window_, nullptr, FALSE);
}

void WellWindow::setSampleHere(uint8_t sampleNumber) {
    if (selected()) {
        plate_->assignSample(sampleNumber);
        return;
    }
    well().sampleNumber = sampleNumber;
    repaint();
}

MRESULT WellWindow::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case IDM_WELLS_UNDELETE:
        if (well().deleted) {
            well().deleted = false;
            repaint();
        }
        return nullptr;
    case IDM_TEMPLATE_CONTROL:
        setSampleHere(TemplateRec::ControlSample);
        return nullptr;
    case IDM_TEMPLATE_SAMPLE1:
    case IDM_TEMPLATE_SAMPLE2:
    case IDM_TEMPLATE_SAMPLE3:
    case IDM_TEMPLATE_SAMPLE4:
    case IDM_TEMPLATE_SAMPLE5:
    case IDM_TEMPLATE_SAMPLE6:
    case IDM_TEMPLATE_SAMPLE7:
    case IDM_TEMPLATE_SAMPLE8:
        if (plate_->model().templateView)
            setSampleHere(commandId == IDM_TEMPLATE_SAMPLE8
                              ? 8
                              : static_cast<uint8_t>(commandId - IDM_TEMPLATE_SAMPLE1 + 1));
        return nullptr;
    case IDM_TEMPLATE_CLEARMARKUP:
        well().templateNumber = 0;
        well().sampleNumber = 0;
        repaint();
        return nullptr;
    default:
        // The plate's own commands (the Well Contents and colour commands among them).
        return plate_->onCommand(commandId, source);
    }
}

bool WellWindow::showStatusHelp(int, const char*) {
    plate_->statusWell = static_cast<uint8_t>(index_);
    plate_->status(wellStatusText(plate_->model(), index_).c_str());
    return true;
}

void WellWindow::paint(HPS given) {
    const HPS ps = given ? given : WinGetPS(window_);
    if (!ps) return;
    RECTL box{};
    WinQueryWindowRect(window_, &box);
    plate_->fonts().realize(ps);
    plate_->fonts().select(plate_->font(), ps);
    if (plate_->model().templateView)
        paintTemplate(ps, box);
    else
        paintData(ps, box);
    if (!given) WinReleasePS(ps);
}

void WellWindow::paintTemplate(HPS ps, const RECTL& box) {
    const PlateWell& w = well();
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    auto fill = static_cast<LONG>(templateFill(w.templateNumber, w.sampleNumber));
    auto ink = static_cast<LONG>(templateTextColour(static_cast<uint32_t>(fill)));
    if (selected()) std::swap(fill, ink);
    fillAndFrame(ps, box, fill, ink);
    GpiSetColor(ps, ink);
    const std::string id = TemplateRec::wellId(index_).text();
    if (w.templateNumber != 0 || w.sampleNumber != 0) {
        std::vector<std::string> lines{id};
        lines.push_back("Exp: " + (w.templateNumber ? std::to_string(w.templateNumber) : "---"));
        lines.push_back(w.sampleNumber >= TemplateRec::ControlSample
                            ? std::string("Control")
                            : "Sample: " + std::to_string(w.sampleNumber));
        drawLines(ps, lines);
    } else {
        GpiSetTextAlignment(ps, TA_LEFT, TA_BASE);
        text(ps, (box.xLeft + box.xRight) / 2, (box.yBottom + box.yTop) / 2, id);
    }
    if (w.deleted) {
        const POINTL corners[4] = {{box.xLeft, box.yBottom},
                                   {box.xRight - 1, box.yTop - 1},
                                   {box.xLeft, box.yTop - 1},
                                   {box.xRight - 1, box.yBottom}};
        GpiMove(ps, &corners[0]);
        GpiLine(ps, &corners[1]);
        GpiMove(ps, &corners[2]);
        GpiLine(ps, &corners[3]);
    }
}

void WellWindow::drawLines(HPS ps, const std::vector<std::string>& lines) {
    RECTL box{};
    WinQueryWindowRect(window_, &box);
    GpiSetTextAlignment(ps, TA_LEFT, TA_BASE);
    LONG y = box.yTop - TextTop;
    for (const std::string& line : lines) {
        text(ps, box.xLeft + TextLeft, y, line);
        y -= LineStep;
    }
}

void WellWindow::paintData(HPS ps, const RECTL& box) {
    const PlateModel& model = plate_->model();
    LONG fill = model.backgroundColor;
    LONG ink = model.textColor;
    if (selected()) std::swap(fill, ink);
    fillAndFrame(ps, box, fill, ink);
    if (well().deleted) return;
    GpiSetColor(ps, ink);
    plate_->withData([&] {
        const std::vector<std::string> lines = wellDataLines(model, index_);
        if (lines.size() == 1 && !(model.contents & PlateModel::ShowCurve)) {
            GpiSetTextAlignment(ps, TA_CENTER, TA_HALF);
            text(ps, (box.xLeft + box.xRight) / 2, (box.yBottom + box.yTop) / 2, lines.front());
        } else if (!lines.empty()) {
            drawLines(ps, lines);
        }
        if (well().dataset && (model.contents & PlateModel::ShowCurve)) drawCurve(ps);
        return 0;
    });
}

void WellWindow::drawCurve(HPS ps) {
    const PlateModel& model = plate_->model();
    const PlateWell& w = well();
    const XYBas* d = w.dataset;
    if (!d || model.maxPoints < 0) return; // no point of finite values in any well
    RECTL box{};
    WinQueryWindowRect(window_, &box);
    const WellScale scale(model.xMin, model.xMax, model.yMin, model.yMax, box.xRight - box.xLeft,
                          box.yTop - box.yBottom);
    GpiSetColor(ps, model.dataColor);
    for (const std::vector<POINTL>& run :
         scale.curve(*d, std::min(model.maxPoints, d->lastIndex(0)))) {
        GpiMove(ps, &run[0]);
        if (run.size() == 1)
            GpiBox(ps, DRO_OUTLINEFILL, &run[0], 0, 0); // a dot: the box of one pixel
        else
            GpiPolyLine(ps, static_cast<LONG>(run.size()), run.data());
    }
    POINTL from{}, to{};
    // A window not set holds every read: its line spans the plate's x range.
    const bool unset = XWindow::unset(model.regressionStart, model.regressionStop);
    const double x1 = unset ? model.xMin : model.regressionStart;
    const double x2 = unset ? model.xMax : model.regressionStop;
    if ((model.contents & PlateModel::ShowBestLine) && w.linePoints >= 2 &&
        scale.segment(x1, w.slope * x1 + w.intercept, x2, w.slope * x2 + w.intercept, from, to)) {
        GpiSetLineWidth(ps, LINEWIDTH_THICK);
        GpiMove(ps, &from);
        GpiLine(ps, &to);
        GpiSetLineWidth(ps, LINEWIDTH_NORMAL);
    }
}

XYData* WellWindow::bestLine() const {
    auto* line = new XYData();
    const PlateModel& model = plate_->model();
    const PlateWell& w = well();
    // A well without a line (fewer than two reads, or reads all at one x) has no point of one.
    if (const XYBas* d = w.linePoints >= 2 ? w.dataset : nullptr) {
        // A point at every read the well's line went through.
        const PointRange points = regressionPoints(*d, model.regressionStart, model.regressionStop);
        const XWindow ends = regressionEnds(model.regressionStart, model.regressionStop);
        DoubleArray xs(points.count()), ys(points.count());
        int n = 0;
        for (int i = points.first; i <= points.last; ++i) {
            const double x = d->x(i);
            if (!points.whole && !ends.holds(x)) continue;
            xs[n] = x;
            ys[n++] = w.slope * x + w.intercept;
        }
        xs.resize(n);
        ys.resize(n);
        line->setData(&xs, &ys);
        line->colour = d->colour;
        line->name = d->name;
    }
    line->thickLine = 1;
    line->flags |= DF_OWNED;
    return line;
}
