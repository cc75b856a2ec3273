// A tmpfs of the test's own (mounting needs root), for disks that are full or read-only.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace reliability {

// Runs a program to its end; true when it exited normally with 0. `output`: stdout and stderr.
bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);

class SmallFileSystem {
public:
    static constexpr qint64 kPage = 4096;

    explicit SmallFileSystem(qint64 bytes);
    ~SmallFileSystem();  // unmounts
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const QString& error() const { return error_; }
    QString path(const QString& name) const;
    bool makeReadOnly();
    // Writes page after page into one file until the file system refuses.
    void fill();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString error_;
};

}  // namespace reliability
