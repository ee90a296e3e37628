#pragma once
// The small business the stock postings run on (defined with the posting tests): articles with
// accounts and costs, a kit of two components, voucher types with their stock sign and sub-ledger,
// stock motives with their accounts, and the settings of a posting.
#include <QString>
#include <QVariantList>
#include <functional>

namespace posteotest {

using Sql = std::function<void(const QString&, const QVariantList&)>;

void preparaEmpresa(const Sql& sql);
// A voucher type with its stock sign ("E" in, "S" out) and system.
void tipo(const Sql& sql, const char* tc, const char* es, const char* sistema);
void configuraEmpresa(const std::function<void(const QString&, const QString&)>& cfg);

} // namespace posteotest
