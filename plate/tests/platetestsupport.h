#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "plate/microtemplate.h"
#include "plate/mptemplates.h"
#include "plate/platemodel.h"
#include "plate/plateui.h"
#include "shell/tests/shelltestsupport.h"

// A plate whose wells have statistics set by hand (a well counts as having data when it has a
// dataset, so each such well points at a shared placeholder), with a scripted interface.
class PlateFixture {
public:
    PlateFixture() : guard_(ui) { ensureShellStartup(); }

    // Gives the well a dataset and a mean y (mean x and slope follow it for the other kinds).
    void setMeanY(int index, double meanY) {
        PlateWell& w = *plate.well(index);
        w.dataset = &placeholder_;
        w.meanY = meanY;
        w.meanX = meanY / 2;
        w.slope = meanY / 1000;
        // As from three reads, all inside the window.
        w.xPoints = w.yPoints = w.linePoints = 3;
    }
    // A template of the plate holding the given samples' wells (owned by the caller or a set).
    MicroPlTemplate* makeTemplate(std::initializer_list<std::pair<int, std::vector<int>>> groups) {
        auto* t = new MicroPlTemplate(plate, false);
        for (const auto& [sample, wells] : groups) {
            TemplateRec* r = t->findOrAdd(static_cast<uint8_t>(sample));
            for (int w : wells) r->wells.set(static_cast<uint32_t>(w));
            r->updateTexts(plate);
        }
        return t;
    }
    // A fresh directory in the build tree for this test's files.
    static std::filesystem::path scratch(const std::string& name) {
        auto dir = std::filesystem::current_path() / "plate_scratch" / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }

    ScriptedPlateUi ui;
    PlateModel plate;

private:
    ScopedPlateUi guard_;
    DataObject placeholder_;
};
