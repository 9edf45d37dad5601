// The three shapes of a store statement: fetch one row, collect a list of rows, run one write.
// Parameters are bound in order to ?1, ?2, ... (see Statement::bind_values); errors carry the step
// label: "Failed to <label>: <text>".
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "db/connection.hpp"
#include "db/failure.hpp"
#include "db/statement.hpp"

namespace quillory::db {

// The record type that a row mapper (const Statement& -> std::expected<Record, std::string>) yields.
template <class Mapper>
using MappedRecord = typename std::invoke_result_t<Mapper, const Statement&>::value_type;

// Prepares `sql` and binds `params`; failures read "Failed to <prepare_label>: ..." and
// "Failed to <bind_label>: ...".
template <class... Params>
std::expected<Statement, std::string> prepare_bound(const Connection& db, std::string_view sql,
                                                    std::string_view prepare_label, std::string_view bind_label,
                                                    const Params&... params) {
    auto statement = Statement::prepare(db, sql);
    if (!statement) {
        return std::unexpected(failed_to(prepare_label, statement.error()));
    }
    if (auto bound = statement->bind_values(params...); !bound) {
        return std::unexpected(failed_to(bind_label, bound.error()));
    }
    return statement;
}

// Runs an already prepared fetch again with new parameters: no row gives no record; any failure of
// binding, stepping or reading uses `label`. Lets one call read back many rows with one statement.
template <class Mapper, class... Params>
std::expected<std::optional<MappedRecord<Mapper>>, std::string> fetch_prepared(Statement& statement,
                                                                               std::string_view label, Mapper map,
                                                                               const Params&... params) {
    auto row = statement.reset();
    if (row) {
        row = statement.bind_values(params...);
    }
    if (!row) {
        return std::unexpected(failed_to(label, row.error()));
    }
    auto stepped = statement.step();
    if (!stepped) {
        return std::unexpected(failed_to(label, stepped.error()));
    }
    if (!*stepped) {
        return std::optional<MappedRecord<Mapper>>();
    }
    auto record = map(statement);
    (void)statement.reset();  // the row is read; the statement holds no read open in between uses
    if (!record) {
        return std::unexpected(failed_to(label, record.error()));
    }
    return std::optional<MappedRecord<Mapper>>(std::move(*record));
}

// No row gives no record; any failure of preparing, binding, stepping or reading uses `label`.
template <class Mapper, class... Params>
std::expected<std::optional<MappedRecord<Mapper>>, std::string> fetch_row(const Connection& db, std::string_view sql,
                                                                          std::string_view label, Mapper map,
                                                                          const Params&... params) {
    auto statement = Statement::prepare(db, sql);
    if (!statement) {
        return std::unexpected(failed_to(label, statement.error()));
    }
    return fetch_prepared(*statement, label, map, params...);
}

struct ListLabels {
    std::string_view prepare;  // preparing the statement
    std::string_view query;    // binding its parameters
    std::string_view collect;  // stepping and reading the rows
};

// Appends every row in the statement's order to `records`; the first failing step or row fails the
// whole list (the caller drops what was appended).
template <class Mapper, class... Params>
std::expected<void, std::string> append_rows(std::vector<MappedRecord<Mapper>>& records, const Connection& db,
                                             std::string_view sql, const ListLabels& labels, Mapper map,
                                             const Params&... params) {
    auto statement = prepare_bound(db, sql, labels.prepare, labels.query, params...);
    if (!statement) {
        return std::unexpected(std::move(statement.error()));
    }
    for (;;) {
        auto row = statement->step();
        if (!row) {
            return std::unexpected(failed_to(labels.collect, row.error()));
        }
        if (!*row) {
            return {};
        }
        auto record = map(*statement);
        if (!record) {
            return std::unexpected(failed_to(labels.collect, record.error()));
        }
        records.push_back(std::move(*record));
    }
}

// Every row in the statement's order; the first failing step or row fails the whole list.
template <class Mapper, class... Params>
std::expected<std::vector<MappedRecord<Mapper>>, std::string> collect_rows(const Connection& db, std::string_view sql,
                                                                           const ListLabels& labels, Mapper map,
                                                                           const Params&... params) {
    std::vector<MappedRecord<Mapper>> records;
    if (auto appended = append_rows(records, db, sql, labels, map, params...); !appended) {
        return std::unexpected(std::move(appended.error()));
    }
    return records;
}

// Runs one write; the caller reads db.changes() or db.last_insert_rowid() right after it.
template <class... Params>
std::expected<void, std::string> run_write(const Connection& db, std::string_view sql, std::string_view label,
                                           const Params&... params) {
    auto statement = prepare_bound(db, sql, label, label, params...);
    if (!statement) {
        return std::unexpected(std::move(statement.error()));
    }
    if (auto done = statement->run(); !done) {
        return std::unexpected(failed_to(label, done.error()));
    }
    return {};
}

// The record of a fetch that must find its row: the fetch's error unchanged, `missing_message` when it
// found none.
template <class Record>
std::expected<Record, std::string> require_row(std::expected<std::optional<Record>, std::string>&& fetched,
                                               std::string_view missing_message) {
    if (!fetched) {
        return std::unexpected(std::move(fetched.error()));
    }
    if (!*fetched) {
        return std::unexpected(std::string(missing_message));
    }
    return std::move(**fetched);
}

}  // namespace quillory::db
