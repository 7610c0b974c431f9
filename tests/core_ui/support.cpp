#include "support.h"

#include "common/scratchfolder.h"

#include <QDir>

#include <filesystem>

namespace {

// Before main: the temporary folder is cached on first use, so this binary
// gets its own TMPDIR before anything can ask for it.
const std::filesystem::path& kOwnTmpdir = testSupport::ownTmpdir();

} // namespace

namespace coreUiTest {

std::string tmpDir()
{
    return kOwnTmpdir.string();
}

QString freshFolder(const QString& name)
{
    static int counter = 0;
    const QString path = QString::fromStdString(tmpDir()) + "/" + name + "-" + QString::number(++counter);
    QDir().mkpath(path);
    return path;
}

} // namespace coreUiTest
