#include "pmframe/pmslider.h"

#include <algorithm>

#include "platform/pmdlg.h"
#include "platform/pmwin.h"

namespace {

const MPARAM InPixels = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE);

} // namespace

void PmSlider::attach() {
    PmWinBase::attach();
    const MRESULT info = WinSendMsg(window_, SLM_QUERYSLIDERINFO, InPixels, nullptr);
    range_ = static_cast<int16_t>(SHORT2FROMMR(info));
    if (percent_ >= 0) {
        setPercent(percent_);
    } else if (range_ > 0) {
        percent_ = static_cast<int>(SHORT1FROMMR(info)) * 100 / range_;
    }
}

void PmSlider::setPercent(int percent) {
    percent_ = std::clamp(percent, 0, 100);
    if (!window_ || range_ <= 0) return;
    WinSendMsg(window_, SLM_SETSLIDERINFO, InPixels, MPFROMLONG(percent_ * range_ / 100));
}
