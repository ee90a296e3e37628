/*
 * Rewrites statement trees written for SQL Server into forms that SQLite accepts. The rewrites
 * look for clause words on the outer level only, where a sub-query is a single group node and
 * cannot be mistaken for a clause. UPDATE and DELETE share parseFrom() to find the target among
 * the joined tables and report its name through table; CREATE TABLE and ALTER TABLE share
 * columnDef(). Other functions read result types off a SELECT list, number placeholders, refuse
 * bad literals and add a collation to comparisons. Numbering has to come before a rewrite moves or
 * repeats a placeholder.
 */
#include "platform/ado/sqlite/TranslatorInternal.h"

namespace ado::sqlite::detail {

// ------- statement forms

size_t findWord(const Nodes& level, const char* w, size_t from) {
    // A missing word gives the largest size_t, which callers test for and rewriteUpdate() also
    // passes to std::min, where it loses to any real position.
    for (size_t i = from; i < level.size(); ++i)
        if (level[i].isWord(w)) return i;
    return size_t(-1);
}

// Splits a FROM list into entries, each with its table tokens in ref, the join words before it and
// its ON condition. "dbo.t AS x LEFT OUTER JOIN u ON u.id = x.id" gives t with alias x and an
// empty join, then u with join "LEFT OUTER" and the tokens after ON.
std::vector<FromItem> parseFrom(const Nodes& from) {
    std::vector<FromItem> items(1);
    bool inOn = false;
    QString pendingJoin;
    for (size_t i = 0; i < from.size(); ++i) {
        const Node& n = from[i];
        if (n.isKind(Tok::Comma)) {
            items.emplace_back();
            items.back().join = QStringLiteral(",");
            inOn = false;
            continue;
        }
        if (n.isWord("INNER") || n.isWord("LEFT") || n.isWord("RIGHT") || n.isWord("FULL") || n.isWord("CROSS") ||
            n.isWord("OUTER") || n.isWord("NATURAL")) {
            pendingJoin += (pendingJoin.isEmpty() ? QString() : QStringLiteral(" ")) + n.tok.up;
            continue;
        }
        if (n.isWord("JOIN")) {
            items.emplace_back();
            items.back().join = pendingJoin.isEmpty() ? QStringLiteral("INNER") : pendingJoin;
            pendingJoin.clear();
            inOn = false;
            continue;
        }
        // From here to the next comma or JOIN the tokens belong to the condition; a further ON
        // inside it is kept as part of it.
        if (n.isWord("ON") && !inOn) {
            inOn = true;
            continue;
        }
        if (inOn) items.back().on.push_back(n);
        else items.back().ref.push_back(n);
    }
    for (FromItem& it : items) {
        const Nodes& r = it.ref;
        size_t k = 0;
        if (k < r.size() && isIdent(r[k])) {
            it.name = identValue(r[k].tok);
            ++k;
            // Each round replaces the name by the next part, so dbo.t ends as t.
            while (k + 1 < r.size() && r[k].isKind(Tok::Dot) && isIdent(r[k + 1])) {
                it.name = identValue(r[k + 1].tok);
                k += 2;
            }
        } else if (k < r.size() && r[k].group) {
            ++k;
        }
        if (k < r.size() && r[k].isWord("AS")) ++k;
        if (k < r.size() && isIdent(r[k])) it.alias = identValue(r[k].tok);
    }
    return items;
}

// Tells whether the ON conditions may move to WHERE without changing the result, which outer joins
// do not allow. The first entry of a list has an empty join.
static bool innerOnly(const std::vector<FromItem>& items) {
    for (const FromItem& it : items)
        if (!(it.join.isEmpty() || it.join == "," || it.join == "INNER" || it.join == "CROSS")) return false;
    return true;
}

static bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// SET x.col = ... -> SET col = ...
static void unqualifySet(Nodes& assignments) {
    // SQLite takes only a bare column name left of the "=". Exactly one qualifier is removed;
    // dbo.t.c = 1 has a dot as its fourth node and stays as it is.
    auto parts = splitCommas(assignments);
    for (Nodes& p : parts) {
        if (p.size() >= 4 && isIdent(p[0]) && p[1].isKind(Tok::Dot) && isIdent(p[2]) && p[3].isKind(Tok::Op) &&
            p[3].tok.text == "=")
            p.erase(p.begin(), p.begin() + 2);
    }
    assignments = joinCommas(parts);
}

Nodes quotedName(const QString& name) {
    // Takes the bare name, not one still in quotes or brackets, since each quote in it is doubled:
    // a"b becomes "a""b".
    Tok t;
    t.k = Tok::Quoted;
    QString v = name;
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    t.text = u'"' + v + u'"';
    t.up = name.toUpper();
    return {leaf(t)};
}

static Nodes andAll(const std::vector<Nodes>& conditions) {
    // Every condition gets its own parentheses, so an OR in one cannot reach over the AND: "a = 1
    // OR b = 2" with "c = 3" gives (a = 1 OR b = 2) AND (c = 3). Empty ones are skipped, and an
    // empty result tells the caller to write no WHERE.
    Nodes out;
    for (const Nodes& c : conditions) {
        if (c.empty()) continue;
        if (!out.empty()) out.push_back(wordNode("AND"));
        out.push_back(groupNode(c));
    }
    return out;
}

// UPDATE t SET t.c = ... FROM t INNER JOIN u ON ... WHERE ...  ->  SQLite's UPDATE ... FROM.
void rewriteUpdate(Nodes& st, QString& table) {
    if (st.size() < 3) return;
    const size_t set = findWord(st, "SET", 1);
    if (set == size_t(-1)) return;
    // the target: the nodes between UPDATE and SET
    Nodes target(st.begin() + 1, st.begin() + long(set));
    // The last identifier before SET, so dbo.t gives t. It may be an alias; table is overwritten
    // below once an entry in FROM shows the real name.
    QString targetName;
    if (!target.empty() && isIdent(target.back())) targetName = identValue(target.back().tok);
    table = targetName;
    const size_t from = findWord(st, "FROM", set + 1);
    const size_t where = findWord(st, "WHERE", set + 1);
    const size_t setEnd = std::min(from, std::min(where, st.size()));
    Nodes assignments(st.begin() + long(set) + 1, st.begin() + long(setEnd));
    unqualifySet(assignments);
    if (from == size_t(-1)) {
        Nodes out(st.begin(), st.begin() + long(set) + 1);
        out.insert(out.end(), assignments.begin(), assignments.end());
        out.insert(out.end(), st.begin() + long(setEnd), st.end());
        st = std::move(out);
        return;
    }
    const size_t fromEnd = where == size_t(-1) || where < from ? st.size() : where;
    Nodes fromList(st.begin() + long(from) + 1, st.begin() + long(fromEnd));
    Nodes whereCond;
    if (where != size_t(-1) && where > from) whereCond.assign(st.begin() + long(where) + 1, st.end());
    auto items = parseFrom(fromList);
    // The target may be given by alias or by table name: for "UPDATE x ... FROM t x" and for
    // "UPDATE t ... FROM t x" the entry "t x" is found.
    int found = -1;
    for (size_t k = 0; k < items.size(); ++k) {
        const FromItem& it = items[k];
        if ((!it.alias.isEmpty() && sameName(it.alias, targetName)) ||
            (it.alias.isEmpty() && sameName(it.name, targetName)) || (!it.name.isEmpty() && sameName(it.name, targetName))) {
            found = int(k);
            break;
        }
    }
    Nodes out = {wordNode("UPDATE")};
    if (found < 0) {
        // the target is not repeated in FROM: already SQLite's form
        out.insert(out.end(), target.begin(), target.end());
        out.push_back(wordNode("SET"));
        out.insert(out.end(), assignments.begin(), assignments.end());
        out.push_back(wordNode("FROM"));
        out.insert(out.end(), fromList.begin(), fromList.end());
        if (!whereCond.empty()) {
            out.push_back(wordNode("WHERE"));
            out.insert(out.end(), whereCond.begin(), whereCond.end());
        }
        st = std::move(out);
        return;
    }
    const FromItem& t = items[size_t(found)];
    table = t.name;
    // In SQLite the target stands before SET, and a further mention in FROM would join it a second
    // time, so its entry is taken out and the ON conditions go to WHERE. "UPDATE x SET x.a = u.b
    // FROM t x JOIN u ON u.id = x.id WHERE u.c > 0" becomes UPDATE "t" AS "x" SET a = u.b FROM u
    // WHERE (u.id = x.id) AND (u.c > 0).
    if (innerOnly(items)) {
        const Nodes tn = quotedName(t.name);
        out.insert(out.end(), tn.begin(), tn.end());
        if (!t.alias.isEmpty()) {
            out.push_back(wordNode("AS"));
            const Nodes an = quotedName(t.alias);
            out.insert(out.end(), an.begin(), an.end());
        }
        out.push_back(wordNode("SET"));
        out.insert(out.end(), assignments.begin(), assignments.end());
        std::vector<Nodes> conds;
        std::vector<Nodes> others;
        for (size_t k = 0; k < items.size(); ++k) {
            // The target's own ON is kept too: when the target is the right side of a join, that
            // condition holds the link between the tables.
            conds.push_back(items[k].on);
            if (int(k) != found) others.push_back(items[k].ref);
        }
        if (!others.empty()) {
            out.push_back(wordNode("FROM"));
            const Nodes j = joinCommas(others);
            out.insert(out.end(), j.begin(), j.end());
        }
        conds.push_back(whereCond);
        const Nodes w = andAll(conds);
        if (!w.empty()) {
            out.push_back(wordNode("WHERE"));
            out.insert(out.end(), w.begin(), w.end());
        }
    } else {
        // outer joins: keep the FROM list, the target's own entry made a sub-query that carries the
        // rowid (SQLite cannot see the rowid of a table on the left of an outer join), and tie the
        // target to its row in it
        const Nodes tn = quotedName(t.name);
        out.insert(out.end(), tn.begin(), tn.end());
        out.push_back(wordNode("AS"));
        // The updated table gets a name of its own, which leaves the original alias to the FROM
        // entry; an expression such as x.a + 1 therefore reads from that entry.
        out.push_back(wordNode("tsql_upd"));
        out.push_back(wordNode("SET"));
        out.insert(out.end(), assignments.begin(), assignments.end());
        out.push_back(wordNode("FROM"));
        const QString refName = t.alias.isEmpty() ? t.name : t.alias;
        // Entries are written back in their old order with their own ON, as the result of an outer
        // join depends on both. The target's entry becomes (SELECT rowid AS tsql_rid, * FROM "t")
        // AS "x".
        for (size_t k = 0; k < items.size(); ++k) {
            const FromItem& it = items[k];
            if (k > 0) {
                if (it.join == ",") {
                    out.push_back(opNode(",", Tok::Comma));
                } else {
                    for (const QString& w : it.join.split(u' ')) out.push_back(wordNode(w));
                    out.push_back(wordNode("JOIN"));
                }
            }
            if (int(k) == found) {
                Nodes sub = {wordNode("SELECT"), wordNode("rowid"), wordNode("AS"),  wordNode("tsql_rid"),
                             opNode(","),        opNode("*"),       wordNode("FROM")};
                sub.insert(sub.end(), tn.begin(), tn.end());
                out.push_back(groupNode(sub));
                out.push_back(wordNode("AS"));
                const Nodes an = quotedName(refName);
                out.insert(out.end(), an.begin(), an.end());
            } else {
                out.insert(out.end(), it.ref.begin(), it.ref.end());
            }
            if (!it.on.empty()) {
                out.push_back(wordNode("ON"));
                out.insert(out.end(), it.on.begin(), it.on.end());
            }
        }
        Nodes tie = {wordNode("tsql_upd"), opNode(".", Tok::Dot), wordNode("rowid"), opNode("=")};
        const Nodes ref = quotedName(refName);
        tie.insert(tie.end(), ref.begin(), ref.end());
        tie.push_back(opNode(".", Tok::Dot));
        tie.push_back(wordNode("tsql_rid"));
        // The tie comes out as (tsql_upd.rowid = "x".tsql_rid), followed by the old WHERE if there
        // was one. Without it each target row would meet every joined row. The result cannot be
        // empty, so WHERE is written without a test.
        const Nodes w = andAll({tie, whereCond});
        out.push_back(wordNode("WHERE"));
        out.insert(out.end(), w.begin(), w.end());
    }
    st = std::move(out);
}

// DELETE T WHERE..., DELETE * FROM T, DELETE a FROM T a [JOIN ...] WHERE ...
void rewriteDelete(Nodes& st, QString& table) {
    if (st.size() < 2) return;
    // The "*" goes first, so "DELETE * FROM t" then passes as an ordinary DELETE FROM; the size is
    // tested again because a bare "DELETE *" shrinks to one node.
    if (st[1].isKind(Tok::Op) && st[1].tok.text == "*") st.erase(st.begin() + 1);
    if (st.size() < 2) return;
    if (st[1].isWord("FROM")) {
        if (st.size() > 2 && isIdent(st[2])) table = identValue(st[2].tok);
        return;
    }
    // the target before FROM/WHERE
    size_t k = 1;
    while (k < st.size() && !st[k].isWord("FROM") && !st[k].isWord("WHERE")) ++k;
    Nodes target(st.begin() + 1, st.begin() + long(k));
    QString targetName = !target.empty() && isIdent(target.back()) ? identValue(target.back().tok) : QString();
    table = targetName;
    if (k >= st.size() || st[k].isWord("WHERE")) {
        st.insert(st.begin() + 1, wordNode("FROM"));
        return;
    }
    // DELETE x FROM list [WHERE ...]
    const size_t from = k;
    const size_t where = findWord(st, "WHERE", from + 1);
    Nodes fromList(st.begin() + long(from) + 1, where == size_t(-1) ? st.end() : st.begin() + long(where));
    Nodes whereCond;
    if (where != size_t(-1)) whereCond.assign(st.begin() + long(where) + 1, st.end());
    auto items = parseFrom(fromList);
    int found = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (sameName(items[i].alias, targetName) || (items[i].alias.isEmpty() && sameName(items[i].name, targetName)) ||
            sameName(items[i].name, targetName)) {
            found = int(i);
            break;
        }
    if (found < 0) return;
    const FromItem& t = items[size_t(found)];
    table = t.name;
    Nodes out = {wordNode("DELETE"), wordNode("FROM")};
    const Nodes tn = quotedName(t.name);
    out.insert(out.end(), tn.begin(), tn.end());
    // With one table no sub-query is needed: "DELETE x FROM t x WHERE x.a = 1" becomes DELETE FROM
    // "t" AS "x" WHERE x.a = 1.
    if (items.size() == 1) {
        if (!t.alias.isEmpty()) {
            out.push_back(wordNode("AS"));
            const Nodes an = quotedName(t.alias);
            out.insert(out.end(), an.begin(), an.end());
        }
        if (!whereCond.empty()) {
            out.push_back(wordNode("WHERE"));
            out.insert(out.end(), whereCond.begin(), whereCond.end());
        }
    } else {
        // SQLite's DELETE knows no joins, so the original FROM and WHERE move into a sub-query
        // that yields the rowids to delete: DELETE FROM "t" WHERE rowid IN (SELECT "x".rowid FROM
        // t x JOIN u ...). A row matched several times repeats its rowid, which makes no
        // difference to IN.
        Nodes sub = {wordNode("SELECT")};
        const Nodes ref = quotedName(t.alias.isEmpty() ? t.name : t.alias);
        sub.insert(sub.end(), ref.begin(), ref.end());
        sub.push_back(opNode(".", Tok::Dot));
        sub.push_back(wordNode("rowid"));
        sub.push_back(wordNode("FROM"));
        sub.insert(sub.end(), fromList.begin(), fromList.end());
        if (!whereCond.empty()) {
            sub.push_back(wordNode("WHERE"));
            sub.insert(sub.end(), whereCond.begin(), whereCond.end());
        }
        out.push_back(wordNode("WHERE"));
        out.push_back(wordNode("rowid"));
        out.push_back(wordNode("IN"));
        out.push_back(groupNode(sub));
    }
    st = std::move(out);
}

// ------- CREATE TABLE / ALTER TABLE ADD

static bool textType(const QString& t) {
    return t == "CHAR" || t == "NCHAR" || t == "VARCHAR" || t == "NVARCHAR" || t == "TEXT" || t == "NTEXT" ||
           t == "CHARACTER" || t == "SYSNAME";
}
static bool dateType(const QString& t) { return t == "DATETIME" || t == "SMALLDATETIME" || t == "DATE" || t == "DATETIME2"; }

// One column definition in SQL Server's words, in SQLite's. `identityOut` tells whether it was an
// IDENTITY column. `forAlter`: ALTER TABLE ADD rules (no key, NOT NULL only with a default).
static Nodes columnDef(const Nodes& def, bool& identityOut, bool forAlter) {
    identityOut = false;
    if (def.size() < 2) return def;
    Nodes out;
    out.push_back(def[0]);
    const QString colName = identValue(def[0].tok);
    size_t i = 1;
    QString type;
    int length = -1;
    if (i < def.size() && (def[i].isKind(Tok::Word) || def[i].isKind(Tok::Quoted))) {
        // [int], [varchar](50): a type name written in brackets
        type = def[i].isKind(Tok::Quoted) ? identValue(def[i].tok).toUpper() : def[i].tok.up;
        out.push_back(def[i].isKind(Tok::Quoted) ? wordNode(identValue(def[i].tok)) : def[i]);
        ++i;
        if (i < def.size() && def[i].group) {
            const Nodes& a = def[i].kids;
            // Read for every type, so DECIMAL(10, 2) gives 10 here, but used only for text types
            // below. MAX is no number and leaves -1, so such a column gets no CHECK.
            if (!a.empty() && a[0].isKind(Tok::Number)) length = a[0].tok.text.toInt();
            // SQLite takes only numbers there: "NVARCHAR(MAX)" is declared "NVARCHAR MAX"
            if (a.size() == 1 && a[0].isWord("MAX")) out.push_back(wordNode("MAX"));
            else out.push_back(def[i]);
            ++i;
        }
    }
    bool identity = false, hasCollate = false, hasDefault = false, notNull = false;
    // What follows the type is gathered apart from out, because an identity column throws its type
    // away and keeps these parts.
    Nodes rest;
    for (; i < def.size(); ++i) {
        const Node& n = def[i];
        if (n.isWord("IDENTITY")) {
            identity = true;
            if (i + 1 < def.size() && def[i + 1].group) ++i;
            continue;
        }
        if (n.isWord("CLUSTERED") || n.isWord("NONCLUSTERED") || n.isWord("ROWGUIDCOL") || n.isWord("SPARSE")) continue;
        // Dropped once IDENTITY has been seen: in CREATE TABLE the key is written below together
        // with AUTOINCREMENT, and in ALTER TABLE SQLite cannot add a key column.
        if (n.isWord("PRIMARY") && i + 1 < def.size() && def[i + 1].isWord("KEY") && identity) {
            ++i;
            continue;
        }
        if (n.isWord("COLLATE") && i + 1 < def.size()) {
            rest.push_back(n);
            // The collation named in the source is replaced by the one used here for the column's
            // kind, and hasCollate stops a second COLLATE below.
            rest.push_back(wordNode(dateType(type) ? "SQLDATE" : "SQLCI"));
            ++i;
            hasCollate = true;
            continue;
        }
        if (n.isWord("DEFAULT")) {
            hasDefault = true;
            rest.push_back(n);
            // DEFAULT getdate() -> DEFAULT (getdate())
            if (i + 2 < def.size() + 1 && i + 1 < def.size() && def[i + 1].isKind(Tok::Word) && i + 2 < def.size() &&
                def[i + 2].group) {
                // SQLite wants parentheses around a default that is an expression; a plain literal
                // falls through and is copied by the next round.
                rest.push_back(groupNode({def[i + 1], def[i + 2]}));
                i += 2;
            }
            continue;
        }
        if (n.isWord("NOT") && i + 1 < def.size() && def[i + 1].isWord("NULL")) {
            notNull = true;
            if (forAlter) {
                ++i;
                continue; // put back below when there is a default
            }
        }
        rest.push_back(n);
    }
    // a CONSTRAINT name whose constraint was dropped above leaves "CONSTRAINT x" at the end
    if (rest.size() >= 2 && rest[rest.size() - 2].isWord("CONSTRAINT")) rest.resize(rest.size() - 2);
    if (identity) {
        identityOut = true;
        // Keeps the column name only. SQLite allows AUTOINCREMENT on an INTEGER PRIMARY KEY alone,
        // so "id BIGINT IDENTITY(1,1) NOT NULL PRIMARY KEY" becomes id INTEGER PRIMARY KEY
        // AUTOINCREMENT NOT NULL.
        out.resize(1);
        out.push_back(wordNode("INTEGER"));
        if (!forAlter) {
            out.push_back(wordNode("PRIMARY"));
            out.push_back(wordNode("KEY"));
            out.push_back(wordNode("AUTOINCREMENT"));
        }
    }
    out.insert(out.end(), rest.begin(), rest.end());
    // Decided after the loop because DEFAULT may stand before or after NOT NULL. SQLite refuses an
    // added NOT NULL column that has no default, so without one the column stays nullable.
    if (forAlter && notNull && hasDefault) {
        out.push_back(wordNode("NOT"));
        out.push_back(wordNode("NULL"));
    }
    if (!hasCollate && textType(type)) {
        out.push_back(wordNode("COLLATE"));
        out.push_back(wordNode("SQLCI"));
    }
    if (!hasCollate && dateType(type)) {
        out.push_back(wordNode("COLLATE"));
        out.push_back(wordNode("SQLDATE"));
    }
    // SQLite does not enforce a declared length, so the limit becomes a check: n VARCHAR(50) gets
    // CHECK (length("n") <= 50). A null passes, as its length is null and a CHECK fails only on
    // false.
    if (length > 0 && textType(type) && type != "TEXT" && type != "NTEXT") {
        Nodes chk = {wordNode("length"), groupNode(quotedName(colName)), opNode("<="),
                     leaf(makeOp(QString::number(length), Tok::Number))};
        out.push_back(wordNode("CHECK"));
        out.push_back(groupNode(chk));
    }
    return out;
}

// The first group on the outer level is taken as the list of definitions; without one nothing
// changes. Definitions are translated one by one, then a separate key on the identity column is
// removed.
void rewriteCreateTable(Nodes& st) {
    // CREATE TABLE name ( defs ) ...
    size_t g = 0;
    while (g < st.size() && !st[g].group) ++g;
    if (g >= st.size()) return;
    // temporary tables (#name)
    for (size_t i = 2; i < g; ++i)
        if (st[i].isKind(Tok::Quoted) && st[i].tok.up.startsWith(u'#')) {
            // The "#" stays in the name. The inserted word moves the group by one, so g has to
            // follow it.
            st.insert(st.begin() + 1, wordNode("TEMP"));
            ++g;
            break;
        }
    auto defs = splitCommas(st[g].kids);
    QString identityCol;
    std::vector<Nodes> out;
    for (Nodes& d : defs) {
        if (d.empty()) continue;
        const Node& f = d[0];
        const bool constraint = f.isWord("CONSTRAINT") || f.isWord("PRIMARY") || f.isWord("UNIQUE") || f.isWord("FOREIGN") ||
                                f.isWord("CHECK") || f.isWord("INDEX");
        if (constraint) {
            // "PRIMARY KEY CLUSTERED (id) WITH (PAD_INDEX = OFF) ON [PRIMARY]" comes out as
            // PRIMARY KEY (id).
            Nodes c;
            for (size_t i = 0; i < d.size(); ++i) {
                if (d[i].isWord("CLUSTERED") || d[i].isWord("NONCLUSTERED")) continue;
                if (d[i].isWord("WITH") && i + 1 < d.size() && d[i + 1].group) {
                    ++i;
                    continue;
                }
                if (d[i].isWord("ON") && i + 1 < d.size() && !d[i + 1].group && !(i > 0 && d[i - 1].isWord("ON"))) {
                    // ON [PRIMARY] (a filegroup), but not ON DELETE / ON UPDATE
                    if (!(d[i + 1].isWord("DELETE") || d[i + 1].isWord("UPDATE"))) {
                        ++i;
                        continue;
                    }
                }
                c.push_back(d[i]);
            }
            out.push_back(c);
            continue;
        }
        bool identity = false;
        Nodes col = columnDef(d, identity, false);
        if (identity) identityCol = identValue(d[0].tok);
        out.push_back(col);
    }
    if (!identityCol.isEmpty()) {
        // the key is the identity column itself: drop a separate PRIMARY KEY (col) on it
        for (auto it = out.begin(); it != out.end();) {
            // Done after all definitions are read, since the constraint may stand before its
            // column; SQLite refuses a table with two primary keys. The identity column itself
            // survives because AUTOINCREMENT, not a group, follows its PRIMARY KEY.
            const Nodes& c = *it;
            size_t p = findWord(c, "PRIMARY");
            if (p != size_t(-1) && p + 2 < c.size() && c[p + 1].isWord("KEY") && c[p + 2].group) {
                auto cols = splitCommas(c[p + 2].kids);
                if (cols.size() == 1 && !cols[0].empty() && sameName(identValue(cols[0][0].tok), identityCol) &&
                    (c[0].isWord("CONSTRAINT") || c[0].isWord("PRIMARY"))) {
                    it = out.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    st[g].kids = joinCommas(out);
    // Cuts what follows the definitions, such as a trailing ON [PRIMARY].
    st.resize(g + 1);
}

// ALTER TABLE T ADD c1 type ..., c2 type ... -> one ALTER TABLE T ADD COLUMN per column
std::vector<Nodes> rewriteAlterAdd(const Nodes& st) {
    const size_t add = findWord(st, "ADD");
    if (add == size_t(-1) || add < 3) return {st};
    if (add + 1 < st.size() &&
        (st[add + 1].isWord("CONSTRAINT") || st[add + 1].isWord("PRIMARY") || st[add + 1].isWord("FOREIGN") ||
         st[add + 1].isWord("UNIQUE") || st[add + 1].isWord("CHECK")))
        return {st};
    size_t startDefs = add + 1;
    if (startDefs < st.size() && st[startDefs].isWord("COLUMN")) ++startDefs;
    // Repeated for each column, since SQLite adds one column per statement: "ALTER TABLE t ADD a
    // INT, b DATETIME" gives ALTER TABLE t ADD COLUMN a INT and ALTER TABLE t ADD COLUMN b
    // DATETIME COLLATE SQLDATE.
    Nodes head(st.begin(), st.begin() + long(add));
    Nodes defs(st.begin() + long(startDefs), st.end());
    std::vector<Nodes> out;
    for (const Nodes& d : splitCommas(defs)) {
        if (d.empty()) continue;
        bool identity = false;
        Nodes one = head;
        one.push_back(wordNode("ADD"));
        one.push_back(wordNode("COLUMN"));
        const Nodes col = columnDef(d, identity, true);
        one.insert(one.end(), col.begin(), col.end());
        out.push_back(one);
    }
    return out;
}

// Column types the translator can tell from the SELECT list (up to the first "*").
std::vector<ColumnHint> selectHints(const Nodes& st) {
    // Entry n belongs to result column n. The list stops at a star, because the number of columns
    // it stands for is unknown here and later positions would be wrong.
    std::vector<ColumnHint> hints;
    size_t i = 0;
    if (i < st.size() && st[i].isWord("SELECT")) ++i;
    else return hints;
    if (i < st.size() && (st[i].isWord("DISTINCT") || st[i].isWord("ALL"))) ++i;
    size_t end = i;
    while (end < st.size() && !st[end].isWord("FROM") && !st[end].isWord("INTO") && !st[end].isWord("LIMIT") &&
           !st[end].isWord("WHERE") && !st[end].isWord("ORDER") && !st[end].isWord("UNION"))
        ++end;
    const auto items = splitCommas(Nodes(st.begin() + long(i), st.begin() + long(end)));
    for (const Nodes& it : items) {
        if (it.empty()) break;
        bool star = false;
        // Only a "*" at the end of an item is a star: t.* counts, a * b does not, and the one in
        // COUNT(*) lies inside a group.
        for (const Node& n : it)
            if (n.isKind(Tok::Op) && n.tok.text == "*" && (&n == &it.back())) star = true;
        if (star) break;
        ColumnHint h = ColumnHint::None;
        const Node& f = it[0];
        if (f.isKind(Tok::Word) && it.size() > 1 && it[1].group) {
            const QString& w = f.tok.up;
            if (w == "GETDATE" || w == "SYSDATETIME" || w == "GETUTCDATE" || w == "DATEADD" || w == "DATEFROMPARTS") {
                h = ColumnHint::Date;
            } else if (w == "TSQL_CONVERT" && !it[1].kids.empty() && it[1].kids[0].isKind(Tok::String)) {
                // The target type is the first argument, given as a string: 'varchar(10)' contains
                // CHAR and gives Text, ' datetime' is trimmed and gives Date.
                const QString type = stringValue(it[1].kids[0].tok).trimmed().toUpper();
                if (type.startsWith("DATE") || type.startsWith("SMALLDATETIME")) h = ColumnHint::Date;
                else if (type.contains("CHAR") || type.startsWith("TEXT") || type.startsWith("NTEXT")) h = ColumnHint::Text;
            } else if (w == "DATENAME" || w == "TSQL_LEFT" || w == "TSQL_RIGHT" || w == "SUBSTRING" || w == "UPPER" ||
                       w == "LOWER" || w == "REPLACE" || w == "LTRIM" || w == "RTRIM" || w == "STR" || w == "SPACE" ||
                       w == "REPLICATE" || w == "CONCAT") {
                h = ColumnHint::Text;
            }
        }
        hints.push_back(h);
    }
    while (!hints.empty() && hints.back() == ColumnHint::None) hints.pop_back();
    // Trailing None entries are gone by now, so the list can be shorter than the SELECT: a,
    // GETDATE(), b leaves None, Date.
    return hints;
}

// Numbers the placeholders of a statement in the order of its text ("?1", "?2"...): a rewrite may
// move one (TOP n goes to the end as LIMIT) or repeat it, and each still takes its own value.
int numberParams(Toks& toks) {
    int n = 0;
    for (Tok& t : toks)
        if (t.k == Tok::Param) {
            // slot counts from 0 and the text from 1: the first placeholder gets slot 0 and "?1".
            // Nodes hold copies of tokens, so numbering after tree() would not reach them.
            t.slot = n++;
            t.text = u'?' + QString::number(n);
        }
    return n;
}

Statement errorStatement(long native, const QString& message) {
    Statement s;
    s.kind = Statement::Error;
    s.native = native;
    s.message = message;
    return s;
}

std::optional<Statement> literalProblems(const Toks& toks) {
    for (const Tok& t : toks) {
        // a number past a double's range (only an exponent or some three hundred digits reach it)
        // is refused as the server refuses it, never stored as infinity or 0
        if (t.k == Tok::Number && (t.text.size() > 300 || t.text.contains(u'e') || t.text.contains(u'E'))) {
            double value = 0;
            if (readReal(t.text, value) == RealText::Overflow)
                return errorStatement(8115, QStringLiteral("Arithmetic overflow error converting expression to data type float."));
        }
        // "#...#" is a date wherever it stands, so one that names no day is refused as the server
        // refuses such a date, whether it meets a date, a text or a number
        if (t.impossibleDate)
            return errorStatement(242, QStringLiteral("The conversion of a varchar data type to a datetime data type "
                                                      "resulted in an out-of-range value."));
        if (t.unterminated) {
            if (t.k == Tok::String)
                return errorStatement(105, QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                                               .arg(t.text.mid(1, t.text.size() - 2)));
            return errorStatement(102, QStringLiteral("Incorrect syntax near '%1'.").arg(t.text));
        }
    }
    return std::nullopt;
}

bool comparison(const Node& n) {
    if (!n.isKind(Tok::Op)) return false;
    const QString& o = n.tok.text;
    return o == "=" || o == "<" || o == ">" || o == "<=" || o == ">=" || o == "<>" || o == "!=";
}

static bool isoShaped(const Tok& t) {
    // Tests the shape yyyy-mm-dd only, not whether the day exists; a time may follow.
    const QString v = stringValue(t);
    return v.size() >= 10 && v.at(4) == u'-' && v.at(7) == u'-' && v.at(0).isDigit();
}

// A text compared with a function's result ("LTRIM(RTRIM(CODIGO)) = 'x'") has no column collation
// to follow, so it gets the server's: case-insensitive, trailing blanks ignored. A caller's "?" is
// treated the same, since its value may be a text; the collation does not touch a number's
// comparison.
void collateCallComparisons(Nodes& level) {
    auto textParam = [](const Node& n) { return detail::textParam(n) || (n.isKind(Tok::Param) && n.tok.cls == 0); };
    // A call is a word directly before a group, unless the word is one of separatorWords().
    auto isCall = [&](size_t word, size_t group) {
        return group < level.size() && level[group].group && level[word].isKind(Tok::Word) &&
               !separatorWords().contains(level[word].tok.up);
    };
    auto endsHere = [&](size_t i) { return i >= level.size() || isSeparator(level[i]); };
    const Node collate = wordNode("COLLATE"), name = wordNode("SQLCI");
    // Looks at this level alone; comparisons inside groups need a call of their own.
    for (size_t i = 1; i + 1 < level.size(); ++i) {
        if (!comparison(level[i])) continue;
        const Node& right = level[i + 1];
        // The text must be the whole right side, with a separator or the end of the level after
        // it, and ISO-shaped dates are left out. In LTRIM(...) = 'x' the operator is at i = 2 and
        // the text at 3, so COLLATE SQLCI goes in at 4.
        if (((right.isKind(Tok::String) && !isoShaped(right.tok)) || textParam(right)) && endsHere(i + 2) && i >= 2 &&
            isCall(i - 2, i - 1)) {
            level.insert(level.begin() + long(i) + 2, {collate, name});
            continue;
        }
        const Node& left = level[i - 1];
        if (((left.isKind(Tok::String) && !isoShaped(left.tok)) || textParam(left)) &&
            (i < 2 || isSeparator(level[i - 2])) && isCall(i + 1, i + 2) && endsHere(i + 3)) {
            level.insert(level.begin() + long(i), {collate, name});
            // The mirrored case puts the collation after the text and so before the operator,
            // which moves two places; i follows it. left may refer to a moved element after the
            // insert and must not be used again.
            i += 2;
        }
    }
}

} // namespace ado::sqlite::detail
