#pragma once
// Precompiled headers: the heavy, stable Qt and standard headers every part includes.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <libpq-fe.h>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>
