// The two storage engines behind openStorage.
#pragma once

#include <memory>
#include <string>

#include "service/Storage.h"

namespace backend {

std::unique_ptr<Storage> openSqlite(const std::string& path, std::string& error);
// `conninfo` is a libpq connection address ("postgresql://user@host:port/db").
std::unique_ptr<Storage> openPostgres(const std::string& conninfo, std::string& error);

}  // namespace backend
