// A fixture for the store suites: a temporary data folder (XDG_DATA_HOME) holding a freshly opened
// database, a scratch folder for files that nodes point at, and raw SQL for setting up rows the store
// would never write itself.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "db/store.hpp"
#include "generated_test_support.hpp"

namespace quillory::db::testing {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", data_home().c_str(), 1);
        auto opened = open_database();
        ASSERT_TRUE(opened) << opened.error();
        db_.emplace(std::move(*opened));
    }

    const Connection& db() const { return *db_; }

    std::string data_home() const { return scratch_.at("data-home"); }
    std::string database_path() const { return data_home() + "/Quillory/Quillory/data/quillory.db"; }
    const ScratchFolder& files() const { return scratch_; }

    // Runs SQL that must succeed.
    void exec(const std::string& sql) const {
        auto done = db().execute(sql);
        ASSERT_TRUE(done) << sql << ": " << done.error();
    }

    // The first column of the first row of `sql` as text ("NULL" for NULL, "no row" for none), for
    // checking stored values.
    std::string scalar(const std::string& sql) const {
        std::string value = "no row";
        auto take_first = [](void* out, int, char** values, char**) {
            auto& first = *static_cast<std::string*>(out);
            if (first == "no row") {
                first = values[0] != nullptr ? values[0] : "NULL";
            }
            return 0;
        };
        char* error = nullptr;
        if (sqlite3_exec(db().handle(), sql.c_str(), take_first, &value, &error) != SQLITE_OK) {
            value = std::string("error: ") + (error != nullptr ? error : "?");
            sqlite3_free(error);
        }
        return value;
    }

    // A payload for `path` at (x, y), every optional field absent.
    static NewNodePayload payload(const std::string& path, double x = 0, double y = 0) {
        NewNodePayload payload;
        payload.path = path;
        payload.posX = x;
        payload.posY = y;
        return payload;
    }

    std::int64_t make_project(const std::string& name = "Case") const {
        auto project = db_insert_project(db(), name, std::nullopt);
        EXPECT_TRUE(project) << project.error();
        return project ? project->id : 0;
    }

private:
    ScratchFolder scratch_;
    std::optional<Connection> db_;
};

}  // namespace quillory::db::testing
