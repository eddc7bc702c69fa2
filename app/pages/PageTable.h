#pragma once
// Which page shows which object. A row pairs the exact class name of an
// object with the class name of its page; a page class is made by its
// factory on first use and reused. Rows whose page has no factory yet show
// nothing, so adding a page is adding its factory.
#include <QString>
#include <functional>
#include <vector>

class TFrameBase;

struct TZmPageRow {
  const char* ObjectClass;
  const char* PageClass;
};

// The bottom host (property pages) and the client host (besides the scene
// editor, which the main window hosts itself).
const std::vector<TZmPageRow>& BottomPageTable();
const std::vector<TZmPageRow>& ClientPageTable();
// The page class for an object class in a table; empty when none.
QString PageClassFor(const std::vector<TZmPageRow>& table, const char* objectClass);

using TZmPageFactory = std::function<TFrameBase*()>;
// Every page class that can be made, by name.
const std::vector<std::pair<QString, TZmPageFactory>>& PageFactories();
TFrameBase* CreatePage(const QString& pageClass);
