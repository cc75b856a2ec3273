// QPdfWriter spends most of its time writing and compressing each page's text operators, one page
// after the other; several writers, each on a run of the pages, share that work, and their
// documents are joined page by page.
#include "report/pdf_file.h"

#include "platform/app_error.h"
#include "report/freed_memory.h"
#include "report/pdf_join.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace report {
namespace {

constexpr std::size_t kMaxParts = 8;
constexpr std::size_t kPagesPerPartAtLeast = 16;  // fewer are not worth a thread and a join
constexpr std::size_t kQueuedPages = 4;           // laid out ahead of each painter
constexpr auto kProgressEvery = std::chrono::milliseconds(20);

QString cannotWrite(const QString& path) {
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path);
}

// A run of pages painted into a document of its own on a thread of its own.
class Part {
public:
    Part(std::size_t first, std::size_t last, const PageSource& pages, std::atomic<std::size_t>& painted,
         const std::atomic<bool>& cancelled)
        : first_(first), last_(last), painted_(painted), cancelled_(cancelled) {
        thread_ = std::thread([this, paper = pages.paperSize, title = pages.title] { run(paper, title); });
    }
    ~Part() {
        if (thread_.joinable()) thread_.join();
    }

    std::size_t first() const { return first_; }
    std::size_t last() const { return last_; }

    // Waits while the queue is full, at most `wait`; false when it is still full.
    bool offer(Page& page, std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        if (!roomy_.wait_for(lock, wait, [this] { return queue_.size() < kQueuedPages || finished_; })) return false;
        queue_.push_back(std::move(page));
        ready_.notify_one();
        return true;
    }
    void wake() {
        const std::lock_guard lock(mutex_);
        ready_.notify_all();
    }
    // Waits for the thread's end; its document, or an error.
    void join() {
        if (thread_.joinable()) thread_.join();
        if (failed_) throw platform::AppError(QStringLiteral("Não foi possível imprimir o relatório."));
    }
    const QByteArray& document() const { return document_; }

private:
    void run(QSizeF paper, const QString& title) {
        QBuffer buffer(&document_);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setTitle(title);
            writer.setCreator(title);
            writer.setPageLayout(pageLayoutFor(paper));
            QPainter painter;
            if (!painter.begin(&writer)) {
                fail();
                return;
            }
            PagePainter pagePainter(painter, writer);
            for (std::size_t index = first_; index <= last_; ++index) {
                Page page;
                if (!take(page)) break;
                if (index > first_ && !writer.newPage()) {
                    fail();
                    break;
                }
                pagePainter.paint(page);
                ++painted_;
            }
            painter.end();
        }
        const std::lock_guard lock(mutex_);
        finished_ = true;
        roomy_.notify_all();
    }
    bool take(Page& page) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !queue_.empty() || cancelled_; });
        if (cancelled_) return false;
        page = std::move(queue_.front());
        queue_.pop_front();
        roomy_.notify_one();
        return true;
    }
    void fail() {
        const std::lock_guard lock(mutex_);
        failed_ = true;
        finished_ = true;
        roomy_.notify_all();
    }

    const std::size_t first_;
    const std::size_t last_;
    std::atomic<std::size_t>& painted_;
    const std::atomic<bool>& cancelled_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable roomy_;
    std::deque<Page> queue_;
    bool finished_ = false;
    bool failed_ = false;
    QByteArray document_;
    std::thread thread_;
};

}  // namespace

bool writePdf(const PageSource& pages, const QString& path, const PageProgress& progress) {
    if (pages.count == 0) throw platform::AppError(QStringLiteral("O relatório não tem páginas para gravar."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw platform::AppError(cannotWrite(path));

    const std::size_t threads = std::size_t(std::max(QThread::idealThreadCount(), 1));
    const std::size_t count =
        std::clamp(std::min(threads, pages.count / kPagesPerPartAtLeast), std::size_t(1), kMaxParts);
    std::atomic<std::size_t> painted = 0;
    std::atomic<bool> cancelled = false;
    std::vector<std::unique_ptr<Part>> parts;
    auto stopParts = [&] {
        cancelled = true;
        for (auto& part : parts) part->wake();
        parts.clear();  // joins them
    };
    auto lastReport = std::chrono::steady_clock::now();
    auto heard = [&] {
        if (!progress || std::chrono::steady_clock::now() - lastReport < kProgressEvery) return true;
        lastReport = std::chrono::steady_clock::now();
        return progress(painted);
    };
    try {
        for (std::size_t k = 0; k < count; ++k)
            parts.push_back(std::make_unique<Part>(pages.count * k / count, pages.count * (k + 1) / count - 1, pages,
                                                   painted, cancelled));
        // The parts' pages in turn, so that every painter has work from the start.
        std::vector<std::size_t> next(count);
        for (std::size_t k = 0; k < count; ++k) next[k] = parts[k]->first();
        for (std::size_t laid = 0; laid < pages.count;) {
            for (std::size_t k = 0; k < count; ++k) {
                if (next[k] > parts[k]->last()) continue;
                Page page = pages.page(next[k]);
                while (!parts[k]->offer(page, kProgressEvery))
                    if (!heard()) {
                        stopParts();
                        return false;
                    }
                ++next[k];
                ++laid;
                if (!heard()) {
                    stopParts();
                    return false;
                }
            }
        }
        for (auto& part : parts) {
            part->join();
            if (!heard()) {
                stopParts();
                return false;
            }
        }
        if (progress && !progress(painted)) {
            stopParts();
            return false;
        }
    } catch (...) {
        stopParts();
        throw;
    }
    if (parts.size() == 1) {
        const QByteArray& document = parts.front()->document();
        if (file.write(document) != document.size()) throw platform::AppError(cannotWrite(path));
    } else {
        // Joining takes a few hundred milliseconds for a long report: the window is painted
        // meanwhile, and a stop is heard (the join itself goes on to its end). What the join
        // allocated is given back by its own thread, whose memory would otherwise stay with it.
        auto joining = std::async(std::launch::async, [&] {
            try {
                std::vector<QByteArray> documents;
                for (const auto& part : parts) documents.push_back(part->document());
                joinPdfDocuments(documents, pages.title, file);
            } catch (...) {
                returnFreedMemory();
                throw;
            }
            returnFreedMemory();
        });
        bool stopped = false;
        while (joining.wait_for(kProgressEvery) != std::future_status::ready)
            if (!stopped && progress && !progress(painted)) stopped = true;
        try {
            joining.get();
        } catch (const std::exception&) {
            throw platform::AppError(cannotWrite(path));
        }
        if (stopped) return false;
    }
    if (!file.commit()) throw platform::AppError(cannotWrite(path));
    return true;
}

}  // namespace report
