// An experiment opened while another program saves it again and again: each open reads one saved
// version whole, or says that the file is being saved.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/coreui.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "foundation/atomicfile.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/childsignal.h"

namespace {

constexpr int Datasets = 40;

// The bytes of an experiment whose datasets all carry the letter in their names and values:
// 40 datasets of 2000 points, 1.3 MB, as a save writes them.
std::string experimentOf(const ScratchDir& dir, char letter) {
    const std::string path = dir.file(std::string("made-") + letter + ".expm");
    Experiment e;
    e.name = path.c_str();
    for (int i = 0; i < Datasets; ++i) {
        auto* d = makeDataset((std::string(1, letter) + " " + std::to_string(i)).c_str(), {}, {});
        std::vector<double> xs(2000), ys(2000, static_cast<double>(letter));
        for (std::size_t p = 0; p < xs.size(); ++p) xs[p] = static_cast<double>(p);
        d->xArray = DoubleArray(static_cast<int>(xs.size()), xs.data());
        d->yArray = DoubleArray(static_cast<int>(ys.size()), ys.data());
        d->updateRange();
        e.insert(d);
    }
    if (!e.saveFile()) return {};
    return readWholeFile(path);
}

// Which version the experiment is, whole: its letter; 0 for a mix of two.
char versionOf(const Experiment& e) {
    if (e.count() != Datasets) return 0;
    const char letter = e.at(0) ? static_cast<const DataObject*>(e.at(0))->name.text()[0] : 0;
    for (int i = 0; i < e.count(); ++i) {
        const auto* d = static_cast<const DataObject*>(e.at(i));
        if (!d || d->name.text()[0] != letter || d->yArray.count() != 2000) return 0;
        for (int p = 0; p < d->yArray.count(); ++p)
            if (d->yArray[p] != static_cast<double>(letter)) return 0;
    }
    return letter;
}

} // namespace

// Root saves an experiment of two names a counted number of times, alternating two versions,
// while another user opens it through its other name again and again until the saves are over:
// every open reads one version whole, or shows that the file is being saved; none reads datasets
// of both, or fails to read it. The case's time is that of its saves (an open that meets the last
// one reads the file once it is over), however busy the machine.
TEST(ExperimentSaveRace, AnOpenDuringSavesReadsOneVersionWholeOrSaysTheFileIsBeingSaved) {
#if defined(__SANITIZE_THREAD__)
    // The race is between two processes, which the thread sanitizer does not watch; it only makes
    // each open and save many times slower.
    GTEST_SKIP() << "a race between processes, not threads";
#endif
    ensureCoreStartup();
    const ScratchDir dir("expsaverace", ScratchDir::ReachedByOthers);
    if (!dir.made()) GTEST_SKIP() << "no directory another user can reach";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string versions[] = {experimentOf(dir, 'a'), experimentOf(dir, 'b')};
    ASSERT_FALSE(versions[0].empty() || versions[1].empty());
    const std::string path = dir.file("run.expm");
    const std::string second = dir.file("second.expm");
    writeWholeFile(path, versions[0]);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);

    // The saves begin once the reader opens; their end closes the pipe's last writing end.
    constexpr int Saves = 100;
    const ChildSignal opening;
    int saving[2];
    ASSERT_EQ(::pipe(saving), 0);
    const pid_t saver = childprocess::start([&] {
        ::alarm(600);
        ::close(saving[0]);
        if (!opening.take()) return 3;
        for (int i = 1; i <= Saves; ++i) {
            const std::string& bytes = versions[i % 2];
            if (!writeFileAtomically(path.c_str(), [&bytes](ObjFStream& file) {
                    file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                    return true;
                }))
                return 2;
        }
        return 1;
    });
    ::close(saving[1]);
    int counts[2];
    ASSERT_EQ(::pipe(counts), 0);
    const auto openUntilTheSavesEnd = [&] {
        ScriptedCoreUi ui;
        ScopedCoreUi scoped{ui};
        int found[3] = {0, 0, 0}; // whole, mixed or unreadable, refused as being saved
        const auto savesOver = [&] {
            pollfd end{saving[0], POLLIN, 0};
            return ::poll(&end, 1, 0) == 1;
        };
        opening.give();
        for (bool over = false; !over;) {
            over = savesOver();
            ui.log.clear();
            const std::unique_ptr<Experiment> e(Experiment::open(second.c_str(), false));
            const bool busy =
                !e && !ui.log.empty() &&
                ui.log.back().find("is being saved by another program") != std::string::npos;
            ++found[e && versionOf(*e) ? 0 : busy ? 2 : 1];
        }
        return ::write(counts[1], found, sizeof found) == sizeof found ? 1 : 2;
    };
    const pid_t reader =
        ::geteuid() == 0 ? childprocess::startAs(childprocess::OtherUser, childprocess::OtherGroup,
                                                 {}, openUntilTheSavesEnd)
                         : childprocess::start(openUntilTheSavesEnd);
    ::close(counts[1]);
    ::close(saving[0]);
    int found[3] = {0, 0, 0};
    const bool told = ::read(counts[0], found, sizeof found) == sizeof found;
    ::close(counts[0]);
    EXPECT_EQ(childprocess::wait(reader).status, 1);
    EXPECT_EQ(childprocess::wait(saver).status, 1) << "the saver failed";
    ASSERT_TRUE(told);
    const int opens = found[0] + found[1] + found[2];
    EXPECT_EQ(found[1], 0) << found[1] << " of " << opens << " opens read a mix or failed ("
                           << found[0] << " whole, " << found[2] << " refused as being saved)";
    EXPECT_GT(found[0], 0) << found[2] << " refused as being saved";
}
