// Everything the command layer needs of the project store.
#pragma once

#include "db/clock.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "db/nodes.hpp"
#include "db/preferences.hpp"
#include "db/projects.hpp"
#include "db/records.hpp"
#include "db/relationships.hpp"
