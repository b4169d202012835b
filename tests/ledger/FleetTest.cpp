// A fleet on the tests' own PostgreSQL server: a push stored once however
// often made, stations pushing at once, copies older than the fleet's,
// replacements, the fleet's schema, and two programs counting into it at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "CaseName.h"
#include "FleetTestDb.h"
#include "Ledger.h"
#include "LedgerTestFiles.h"
#include "TwoWriters.h"

namespace {

// A sweep at time that found relay faulty (none: -1), and relay 5's closes
// when it was made.
void Sweep(const std::string& ledger, const std::string& checksum, std::int64_t time, int faulty, std::uint32_t closes = 0)
{
    LedgerRecord record;
    record.checksum = checksum;
    record.time = time;
    record.program = "relaysweep";
    record.verdicts.fill("functional");
    if (faulty >= 0)
        record.verdicts[static_cast<std::size_t>(faulty)] = "stuck open";
    record.hasCloses = closes > 0;
    record.closes[5] = closes;
    bool already = false;
    std::string error;
    EXPECT_TRUE(LedgerAddRecord(ledger, record, already, error)) << error;
}

void Replace(const std::string& ledger, int relay, std::int64_t time)
{
    std::string error;
    EXPECT_TRUE(LedgerReplace(ledger, {relay}, time, error)) << error;
}

LedgerPushed Push(const std::string& file, const std::string& url, const std::string& station)
{
    LedgerPushed pushed;
    std::string error;
    EXPECT_TRUE(LedgerPush(file, url, station, pushed, error)) << error;
    return pushed;
}

// Every relay's figures, one line each, to hold a station's file against the fleet.
std::vector<std::string> Figures(const std::string& ledger, const std::string& station = {})
{
    std::vector<LedgerRelay> relays;
    std::string error;
    EXPECT_TRUE(LedgerReadRelays(ledger, relays, error, station)) << error;
    std::vector<std::string> lines;
    lines.reserve(relays.size());
    for (const LedgerRelay& r : relays)
        lines.push_back(std::to_string(r.relay) + ": " + std::to_string(r.operations) + " of " +
                        std::to_string(r.total) + ", " + std::to_string(r.replacements) + " replaced at " +
                        std::to_string(r.replaced) + ", " + std::to_string(r.faults) + " faults " +
                        std::to_string(r.firstFault) + "-" + std::to_string(r.lastFault));
    return lines;
}

// A station's file with a history: counts, two sweeps (relay 5 stuck open
// in the first), relay 7 replaced between them.
void History(const std::string& file)
{
    Closes(file, {{5, 10}, {7, 3}, {1023, 1}});
    Sweep(file, "S1", 100, 5);
    Replace(file, 7, 150);
    Closes(file, {{7, 2}});
    Sweep(file, "S2", 200, -1);
}

TEST(Fleet, PushedAgainIsStoredOnce)
{
    const ScratchFleet fleet;
    NEED_FLEET(fleet);
    const ScratchLedger file;
    History(file.path);
    const std::vector<std::size_t> news[] = {{1024, 2, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (const std::vector<std::size_t>& expected : news) {
        const LedgerPushed p = Push(file.path, fleet.url, "bench-1");
        EXPECT_EQ((std::vector<std::size_t>{p.relays, p.recordsNew, p.verdictsNew, p.replacementsNew}), expected);
        EXPECT_EQ(Figures(fleet.url, "bench-1"), Figures(file.path));
    }
    LedgerRelay summary;
    std::vector<LedgerEvent> events;
    std::string error;
    ASSERT_TRUE(LedgerRelayHistory(fleet.url, 7, summary, events, error)) << error;
    ASSERT_EQ(events.size(), 3U) << "S1, the replacement, S2";
    EXPECT_TRUE(events[1].replacement);
    EXPECT_EQ(events[1].operations, 3U);
}

// Two stations pushing at once, one of them from two places: each ends with
// exactly its own file, and the fleet with the sum.
TEST(Fleet, StationsPushingAtOnceLoseNothing)
{
    const ScratchFleet fleet;
    NEED_FLEET(fleet);
    const ScratchLedger a;
    const ScratchLedger b;
    Closes(a.path, {{5, 1000}, {9, 7}});
    Sweep(a.path, "A1", 100, 5);
    Closes(b.path, {{5, 500}});
    Sweep(b.path, "B1", 100, -1);
    const std::pair<const std::string*, const char*> pushers[] = {{&a.path, "a"}, {&b.path, "b"}, {&a.path, "a"}};
    std::vector<std::thread> threads;
    for (const auto& [file, station] : pushers)
        threads.emplace_back([&, file = file, station = station] {
            for (int i = 0; i < 5; ++i)
                (void)Push(*file, fleet.url, station);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(Figures(fleet.url, "a"), Figures(a.path));
    EXPECT_EQ(Figures(fleet.url, "b"), Figures(b.path));
    std::vector<LedgerRelay> all;  // every station's
    std::string error;
    EXPECT_TRUE(LedgerReadRelays(fleet.url, all, error)) << error;
    std::uint64_t sum = 0;
    for (const LedgerRelay& r : all)
        sum += r.relay == 5 ? r.operations : 0;
    EXPECT_EQ(sum, 1500U);
}

// A copy of a station's file taken before it changed, pushed before or
// after the file itself: the fleet keeps the file's newer counts.
struct StaleCase {
    const char* name;
    std::function<void(const std::string&)> later;  // what the file saw after the copy
};

class FleetStaleCopy : public ::testing::TestWithParam<StaleCase> {};

TEST_P(FleetStaleCopy, NeverLowersTheCounts)
{
    const ScratchFleet fleet;
    NEED_FLEET(fleet);
    const ScratchLedger file;
    History(file.path);
    const std::string old = file.dir + "/old.ledger";
    std::filesystem::copy_file(file.path, old);
    GetParam().later(file.path);
    for (const bool oldFirst : {false, true}) {
        const std::string station = oldFirst ? "old-first" : "new-first";
        for (const std::string& pushed : oldFirst ? std::vector<std::string>{old, file.path}
                                                  : std::vector<std::string>{file.path, old})
            (void)Push(pushed, fleet.url, station);
        EXPECT_EQ(Figures(fleet.url, station), Figures(file.path)) << station;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, FleetStaleCopy,
    ::testing::Values(StaleCase{"MoreCloses", [](const std::string& f) { Closes(f, {{5, 4}}); }},
                      StaleCase{"Replaced", [](const std::string& f) { Replace(f, 5, 300); }},
                      StaleCase{"ReplacedThenClosed",
                                [](const std::string& f) {
                                    Replace(f, 5, 300);
                                    Closes(f, {{5, 1}});
                                }}),
    ByName());

// Relay 5 closed 10 times, replaced at 500, closed twice, and a record made
// at 400 with 6 closes of it added after: 2 since the replacement, 18 in
// all; the same whether the station pushes its file or counts into the fleet.
TEST(Fleet, AReplacedRelayRestartsInTheFleet)
{
    for (const bool direct : {false, true}) {
        const ScratchFleet fleet;
        NEED_FLEET(fleet);
        const ScratchLedger file;
        ASSERT_EQ(setenv("RELAYTEST_STATION", "bench-1", 1), 0);
        const std::string ledger = direct ? fleet.url : file.path;
        const auto sync = [&] {
            if (!direct)
                (void)Push(file.path, fleet.url, "bench-1");
        };
        Closes(ledger, {{5, 10}});
        sync();
        Replace(ledger, 5, 500);
        sync();
        Closes(ledger, {{5, 2}});
        Sweep(ledger, "R400", 400, -1, 6);
        sync();
        const std::vector<std::string> figures = Figures(fleet.url, "bench-1");
        ASSERT_EQ(figures.size(), 1024U);
        EXPECT_EQ(figures[5], "5: 2 of 18, 1 replaced at 500, 0 faults 0-0") << (direct ? "counted in" : "pushed");
    }
}

// The fleet's schema version; -1 where there is none.
int Version(const std::string& url)
{
    PGconn* db = PQconnectdb(url.c_str());
    PGresult* read = PQexec(db, "SELECT max(version) FROM relayledger.version");
    const int version = PQresultStatus(read) == PGRES_TUPLES_OK ? static_cast<int>(std::strtol(PQgetvalue(read, 0, 0), nullptr, 10)) : -1;
    PQclear(read);
    PQfinish(db);
    return version;
}

const char* const Version1 =
    "CREATE SCHEMA relayledger; SET search_path = relayledger;"
    "CREATE TABLE version(version integer NOT NULL); INSERT INTO version VALUES (1);"
    "CREATE TABLE station(name text PRIMARY KEY);"
    "CREATE TABLE relay(station text NOT NULL REFERENCES station(name),"
    " relay integer NOT NULL CHECK (relay BETWEEN 0 AND 1023), operations bigint NOT NULL DEFAULT 0,"
    " PRIMARY KEY(station, relay));"
    "INSERT INTO station VALUES ('s'); INSERT INTO relay VALUES ('s', 5, 7);";

// A database in each state a fleet may meet, and what a reading or a write does.
struct SchemaCase {
    const char* name;
    std::string sql;   // made so first
    bool write;        // a session's counts added, else a reading
    std::string error;  // "" when it opens; else the line after "URL: "
    int version;       // its schema's version after
    std::string relay5 = {};  // its figures after
};

class FleetSchema : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(FleetSchema, OpensOrRefuses)
{
    const ScratchFleet fleet;
    NEED_FLEET(fleet);
    ASSERT_EQ(GetParam().sql.empty() ? "" : FleetSql(fleet.url, GetParam().sql), "");
    ASSERT_EQ(setenv("RELAYTEST_STATION", "s", 1), 0);
    std::uint32_t closes[1024] = {};
    std::vector<LedgerRelay> relays;
    std::string error;
    const bool opened = GetParam().write ? LedgerAddCloses(fleet.url, closes, error)
                                         : LedgerReadRelays(fleet.url, relays, error, "s");
    EXPECT_EQ(opened, GetParam().error.empty());
    EXPECT_EQ(error, GetParam().error.empty() ? "" : fleet.url + ": " + GetParam().error);
    EXPECT_EQ(Version(fleet.url), GetParam().version);
    if (!GetParam().relay5.empty()) {
        EXPECT_EQ(Figures(fleet.url, "s")[5], GetParam().relay5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Databases, FleetSchema,
    ::testing::Values(
        SchemaCase{"EmptyMadeByAWrite", "", true, "", 2, "5: 0 of 0, 0 replaced at 0, 0 faults 0-0"},
        SchemaCase{"EmptyNotMadeByAReading", "", false,
                   "no relay fleet in this database yet (count into it, or push a station's ledger into it, first)", -1},
        SchemaCase{"Version1Upgraded", Version1, false, "", 2, "5: 7 of 7, 0 replaced at 0, 0 faults 0-0"},
        SchemaCase{"NewerRefused", std::string(Version1) + "UPDATE version SET version = 3;", true,
                   "made by a newer relayledger: its schema is version 3, this one reads versions up to 2; use the "
                   "newer relayledger, or a database of its own for this one",
                   3},
        SchemaCase{"SomethingElse", "CREATE SCHEMA relayledger; CREATE TABLE relayledger.parts(name text)", true,
                   "not a relay fleet (its schema relayledger holds something else)", -1}),
    ByName());

// Two programs of one station, each counting 200 single closes into the
// fleet as fast as it can, into a database neither has made a fleet of yet.
// (Each write is a connection and a commit of its own, about 50 ms on a busy
// machine: 200 each interleave hundreds of times, and take seconds, not minutes.)
TEST(Fleet, TwoProgramsCountingAtOnceLoseNothing)
{
    const ScratchFleet fleet;
    NEED_FLEET(fleet);
    AddClosesInTwoProcesses(fleet.url, 200, "bench-1");
    const std::vector<std::string> figures = Figures(fleet.url, "bench-1");
    ASSERT_EQ(figures.size(), 1024U);
    EXPECT_EQ(figures[5], "5: 400 of 400, 0 replaced at 0, 0 faults 0-0");
    EXPECT_EQ(figures[1023], "1023: 800 of 800, 0 replaced at 0, 0 faults 0-0");
}

TEST(Fleet, AUrlIsShownWithoutItsPassword)
{
    const std::pair<const char*, const char*> cases[] = {
        {"station.ledger", "station.ledger"},
        {"postgresql://fleet:secret@db.example/fleet", "postgresql://fleet@db.example/fleet"},
        {"postgres://db.example/fleet?user=u&password=secret&sslmode=require",
         "postgres://db.example/fleet?user=u&sslmode=require"},
        {"postgresql://:secret@/fleet?password=again", "postgresql://@/fleet"}};
    for (const auto& [ledger, shown] : cases)
        EXPECT_EQ(LedgerShown(ledger), shown);
}

}  // namespace
