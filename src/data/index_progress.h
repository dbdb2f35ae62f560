// How an index rebuild reports its progress: the rebuild window of the program implements this
// sink, tests use RecordingIndexProgress.
//
// The gauge follows one rule: a table's tags share one gauge whose maximum is 100 per tag; while
// tag k (from 0) is built its position is 100 * k plus the percent of that tag, and when the last
// tag is done the position is the maximum.
#pragma once

#include <QString>

#include <vector>

namespace data {

class IndexProgress
{
public:
    virtual ~IndexProgress() = default;
    // A table's rebuild starts: `name` is the table name as the opener got it, `caption` the
    // window caption ("Восстановление " and the table's title).
    virtual void begin(const QString &name, const QString &caption) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    // The table's rebuild is over (also after a failure).
    virtual void end() = 0;
    // The user asked to stop. A rebuild of one table always runs to its end, since a half-built
    // index is worse than none; the rebuild of a whole base stops between tables.
    virtual bool cancelRequested() const { return false; }
};

// A sink for tests and headless runs: keeps every call.
class RecordingIndexProgress : public IndexProgress
{
public:
    struct Run
    {
        QString name;
        QString caption;
        std::vector<int> maxima;
        std::vector<int> positions;
        bool ended = false;
    };
    std::vector<Run> runs;
    bool cancel = false;

    void begin(const QString &name, const QString &caption) override
    {
        runs.push_back({name, caption, {}, {}, false});
    }
    void setMaximum(int maximum) override { current().maxima.push_back(maximum); }
    void setPosition(int position) override { current().positions.push_back(position); }
    void end() override { current().ended = true; }
    bool cancelRequested() const override { return cancel; }

private:
    Run &current()
    {
        if (runs.empty())
            runs.push_back({});
        return runs.back();
    }
};

} // namespace data
