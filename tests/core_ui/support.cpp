#include "support.h"

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Before main: the temporary folder is cached on first use, so this binary
// gets its own TMPDIR before anything can ask for it.
struct OwnTmpDir {
    std::string path;
    OwnTmpDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavelin-core-ui-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~OwnTmpDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const OwnTmpDir ownTmpDir;

} // namespace

namespace coreUiTest {

std::string tmpDir()
{
    return ownTmpDir.path;
}

QString freshFolder(const QString& name)
{
    static int counter = 0;
    const QString path = QString::fromStdString(tmpDir()) + "/" + name + "-" + QString::number(++counter);
    QDir().mkpath(path);
    return path;
}

} // namespace coreUiTest
