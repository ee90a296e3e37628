// Precompiled for every test program: the widget set, GoogleTest and the helpers most suites use.
#pragma once
#include "Widgets.h"
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
