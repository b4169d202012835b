#include "StationLedger.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "CloseCount.h"
#include "EscapedText.h"
#include "Ledger.h"
#include "Record.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto WriteEvery = std::chrono::seconds(60);

std::string Path;
bool OptionGiven = false;
std::string OptionFile;
Clock::time_point LastWrite;
std::string Problem;

// After each counted push: a minute's counts written.
void Counted()
{
    std::string error;
    if (!WriteLedger(false, error) && Problem.empty())
        Problem = error;
}

}  // namespace

std::string ChooseLedgerFile(const char* given)
{
    if (given != nullptr)
        return given;
    const char* variable = std::getenv(LedgerVariable);
    return variable != nullptr ? variable : "";
}

void SetLedgerOption(bool given, const std::string& file)
{
    OptionGiven = given;
    OptionFile = file;
}

bool StartStationLedger(std::string& error)
{
    return StartLedger(ChooseLedgerFile(OptionGiven ? OptionFile.c_str() : nullptr), error);
}

bool StartLedger(const std::string& path, std::string& error)
{
    StopLedger();
    if (path.empty())
        return true;
    // What was counted before this session is no part of it.
    std::uint32_t closes[BoardCount * RelaysPerBoard];
    TakeCloseCounts(closes);
    for (auto& count : closes)
        count = 0;
    // The ledger's own words name it (a fleet's URL without its password).
    if (!LedgerAddCloses(path, closes, error))
        return false;
    Path = path;
    LastWrite = Clock::now();
    WatchCloseCounts(Counted);
    return true;
}

bool WriteLedger(bool final, std::string& error)
{
    if (Path.empty() || !CloseCountsWaiting() || (!final && Clock::now() - LastWrite < WriteEvery))
        return true;
    std::uint32_t closes[BoardCount * RelaysPerBoard];
    TakeCloseCounts(closes);
    LastWrite = Clock::now();
    if (LedgerAddCloses(Path, closes, error))
        return true;
    // Kept for the next write: the counts go back.
    RestoreCloseCounts(closes);
    return false;
}

const std::string& LedgerProblem() { return Problem; }

void RecordLedgerLine()
{
    if (!Path.empty())
        RecordLine("Ledger: %s\n", LedgerShown(Path).c_str());
}

std::string LedgerShown(const std::string& path)
{
    std::string shown = path;
    const std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        // scheme://user:PASSWORD@host/...: the user's part ends at the host's last '@'.
        const std::size_t start = scheme + 3;
        const std::size_t host = std::min(shown.find_first_of("/?#", start), shown.size());
        const std::size_t at = shown.substr(0, host).rfind('@');
        const std::size_t colon = at == std::string::npos || at < start ? std::string::npos : shown.find(':', start);
        if (colon < at)
            shown.replace(colon + 1, at - colon - 1, "***");
        // ...?password=PASSWORD&...
        for (std::size_t key = shown.find("password=", start); key != std::string::npos;
             key = shown.find("password=", key + 1)) {
            const std::size_t value = key + 9;
            const std::size_t end = std::min(shown.find_first_of("&#", value), shown.size());
            if (shown[key - 1] == '?' || shown[key - 1] == '&')
                shown.replace(value, end - value, "***");
        }
    }
    return EscapedText(shown.data(), shown.size());
}

void StopLedger()
{
    WatchCloseCounts(nullptr);
    Path.clear();
    Problem.clear();
}

bool LedgerInUse() { return !Path.empty(); }
