#pragma once

// Helpers of the unicode tests: whole-file reads and writes, a second process
// that holds a file open, and the immutable attribute that stops even root.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <sys/types.h>

#include <gtest/gtest.h>

namespace namido::test {

// UTF-16 text from UTF-8 source text.
inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Names the cases of a table test by their `name` field.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// A child process that opens `path` with a TFileStreamW of `mode` and holds
// it until this object is destroyed. A creating child writes "held" into the
// file.
class HolderProcess {
public:
    HolderProcess(const QString& path, uint16_t mode);
    ~HolderProcess();
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    // Whether the child's open succeeded.
    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_ = -1; // closing it lets the child end
    bool holding_ = false;
};

// Sets the immutable attribute (chattr +i) on a file or folder and clears it
// again; `active()` is false where the file system does not support it.
class ImmutableGuard {
public:
    explicit ImmutableGuard(const QString& path);
    ~ImmutableGuard();
    ImmutableGuard(const ImmutableGuard&) = delete;
    ImmutableGuard& operator=(const ImmutableGuard&) = delete;

    bool active() const { return active_; }

private:
    QString path_;
    bool active_ = false;
};

} // namespace namido::test
