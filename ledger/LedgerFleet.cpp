// Which ledger is a fleet, how a fleet is shown, this station's name in one,
// and a station's file pushed into one.
#include <algorithm>
#include <cstdlib>
#include <exception>

#include "Fleet.h"
#include "Ledger.h"
#include "LedgerShared.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool LedgerIsFleet(const std::string& ledger)
{
    return StartsWith(ledger, "postgresql://") || StartsWith(ledger, "postgres://");
}

std::string LedgerShown(const std::string& ledger)
{
    if (!LedgerIsFleet(ledger))
        return ledger;
    // postgresql://user:password@host/... : the password left out.
    std::string shown = ledger;
    const std::size_t start = shown.find("://") + 3;
    const std::size_t end = std::min(shown.find_first_of("/?", start), shown.size());
    const std::size_t at = shown.rfind('@', end);
    if (at != std::string::npos && at >= start) {
        const std::size_t colon = shown.find(':', start);
        if (colon < at)
            shown.erase(colon, at - colon);
    }
    // ...?password=...&...: that parameter left out.
    const std::size_t query = shown.find('?');
    if (query == std::string::npos)
        return shown;
    std::string kept;
    for (std::size_t from = query + 1; from <= shown.size();) {
        const std::size_t to = std::min(shown.find('&', from), shown.size());
        const std::string parameter = shown.substr(from, to - from);
        if (!parameter.empty() && !StartsWith(parameter, "password="))
            kept += (kept.empty() ? "" : "&") + parameter;
        from = to + 1;
    }
    return shown.substr(0, query) + (kept.empty() ? "" : "?" + kept);
}

std::string LedgerDefaultStation(std::string& from)
{
    const char* named = std::getenv("RELAYTEST_STATION");
    if (named != nullptr && *named != '\0') {
        from = "RELAYTEST_STATION";
        return named;
    }
    from = "the host name";
    return LedgerHostName();
}

bool LedgerStations(const std::string& ledger, std::vector<std::string>& stations, std::string& error)
{
    stations.clear();
    if (LedgerIsFleet(ledger))
        return FleetStations(ledger, stations, error);
    stations.emplace_back();
    return true;
}

bool LedgerPush(const std::string& file, const std::string& fleet, const std::string& station, LedgerPushed& pushed,
                std::string& error)
{
    pushed = LedgerPushed{};
    if (!LedgerIsFleet(fleet)) {
        error = fleet + ": not a fleet's database (postgresql://... or postgres://...)";
        return false;
    }
    if (LedgerIsFleet(file)) {
        error = LedgerShown(file) + ": a fleet, not a station's ledger file: a push copies a file into a fleet";
        return false;
    }
    if (station.empty()) {
        error = LedgerShown(fleet) + ": no station name to push under";
        return false;
    }
    try {
        LedgerCopy copy;
        return LedgerReadCopy(file, copy, error) && FleetPush(copy, fleet, station, pushed, error);
    } catch (const std::exception& e) {
        error = file + ": " + e.what();
    }
    return false;
}
