// The core layer's header and the widget headers that screens use most. Only targets that link
// QtWidgets use this one.
#pragma once

#include "core.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
