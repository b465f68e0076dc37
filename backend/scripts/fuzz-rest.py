#!/usr/bin/env python3
"""Bounded fuzz of the REST grammar against a running local backend on loopback.

    fuzz-rest.py <base url> <anon key> --catalog FILE [--requests N] [--token JWT ...] [--seed S] [--threads T]

Sends N random requests (default 20000, at most 20000) to /rest/v1: reads with random select
lists, embeds, casts, JSON paths, filters, logic trees, orders, ranges, limits and Prefer/Accept
headers; inserts, updates, upserts and deletes with random bodies; procedure calls with random
arguments; and raw malformed targets. The catalog file names the exposed relations with their
columns ("rel <name> <column>...") and procedures ("rpc <name>"), one a line (see catalog.sql). Prints the count of each status and every 5xx with its request; exits 1 on a 5xx
or a dropped connection.
"""
import argparse
import http.client
import json
import random
import sys
import threading
import urllib.parse
from collections import Counter

OPS = ["eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike", "match", "imatch", "is", "isdistinct", "in", "cs",
       "cd", "ov", "sl", "sr", "nxr", "nxl", "adj", "fts", "plfts", "phfts", "wfts", "all", "any"]
ODD = ["", "null", "true", "false", "NaN", "Infinity", "-1", "0", "1e309", "99999999999999999999999",
       "'", "\"", "\\", "(", ")", ",", ".", "*", "%", "%00", "%zz", "\u00e9\u4e2d\U0001F600", "a" * 3000,
       "2026-02-30", "00000000-0000-0000-0000-000000000000", "{}", "[]", "{1,2}", "(1,2)", "[1,2)", "'; select 1; --",
       "$1", "\x01\x7f", "a b", "a,b,c", "\"a,b\"", "1::text", "->>", "..", "/"]


def word(r):
    return r.choice(["id", "name", "company_id", "created_at", "updated_at", "status", "email", "x", "", "*",
                     "user_id", "trip_id", "amount", "total", "a-b", "\"quoted\"", "id::text", "metadata->a->>b",
                     "count()", "sum(id)", "alias:id", "n:name::text", "items(*)", "companies(*)", "!inner",
                     r.choice(ODD)])


def value(r):
    return r.choice(ODD + [str(r.randint(-10**6, 10**6)), str(r.random()), "(" + ",".join(r.choice(ODD) for _ in range(3)) + ")"])


def filt(r, depth=0):
    if depth < 3 and r.random() < 0.2:
        inner = ",".join(filt(r, depth + 1) for _ in range(r.randint(0, 4)))
        return r.choice(["and", "or", "not.and", "not.or"]) + "(" + inner + ")"
    op = r.choice(OPS) + r.choice(["", "(any)", "(all)", "(english)"]) if r.random() < 0.9 else r.choice(ODD)
    neg = "not." if r.random() < 0.15 else ""
    return word(r) + "." + neg + op + "." + value(r)


def select(r, depth=0):
    parts = []
    for _ in range(r.randint(0, 5)):
        if depth < 4 and r.random() < 0.2:
            parts.append(word(r) + "(" + select(r, depth + 1) + ")")
        else:
            parts.append(word(r))
    return ",".join(parts)


def printable(target):
    # Control characters and non-ASCII go percent-encoded, as any client sends them.
    return "".join(ch if 0x20 < ord(ch) < 0x7f else urllib.parse.quote(ch, safe="") for ch in target)


def plausible(r, columns):
    # A well-formed read: real columns, a real filter, an order and a page.
    cols = r.sample(columns, min(len(columns), r.randint(1, 4))) if columns else ["*"]
    q = [("select", ",".join(cols))]
    if columns and r.random() < 0.7:
        col = r.choice(columns)
        q.append((col, r.choice(["eq", "neq", "gt", "lt", "is", "ilike", "in"]) + "." +
                  r.choice(["null", "1", "a%", "(1,2)", "true", "2026-01-01", "00000000-0000-0000-0000-000000000000"])))
    if columns and r.random() < 0.5:
        q.append(("order", r.choice(columns) + r.choice(["", ".desc", ".asc.nullslast"])))
    q.append(("limit", str(r.randint(0, 50))))
    return urllib.parse.urlencode(q, safe="(),.*:%")


def query(r, columns):
    if r.random() < 0.3:
        return plausible(r, columns)
    q = []
    if r.random() < 0.7:
        q.append(("select", select(r)))
    for _ in range(r.randint(0, 4)):
        if r.random() < 0.3:
            q.append((r.choice(["and", "or"]), "(" + ",".join(filt(r) for _ in range(r.randint(0, 3))) + ")"))
        else:
            col = r.choice(columns) if columns and r.random() < 0.7 else word(r)
            q.append((col, (("not." if r.random() < 0.1 else "") + r.choice(OPS) + "." + value(r))))
    if r.random() < 0.4:
        q.append(("order", ",".join(word(r) + r.choice(["", ".asc", ".desc", ".nullsfirst", ".desc.nullslast", ".x"])
                                    for _ in range(r.randint(1, 3)))))
    if r.random() < 0.3:
        q.append(("limit", value(r)))
    if r.random() < 0.3:
        q.append(("offset", value(r)))
    if r.random() < 0.1:
        q.append(("on_conflict", word(r)))
    if r.random() < 0.1:
        q.append(("columns", ",".join(word(r) for _ in range(r.randint(0, 3)))))
    if r.random() < 0.5:
        return urllib.parse.urlencode(q, safe="(),.*:!->")
    return "&".join(k + "=" + v for k, v in q).replace(" ", "%20").replace("#", "%23")


def body(r, columns, depth=0):
    kind = r.random()
    if kind < 0.5:
        obj = {}
        for _ in range(r.randint(0, 6)):
            key = r.choice(columns) if columns and r.random() < 0.7 else word(r)
            obj[key] = jvalue(r, depth)
        return obj
    if kind < 0.8:
        return [body(r, columns, depth + 1) for _ in range(r.randint(0, 3))] if depth < 2 else []
    return jvalue(r, depth)


def jvalue(r, depth):
    c = r.random()
    if c < 0.2:
        return r.choice(ODD)
    if c < 0.35:
        return r.randint(-2**63, 2**63)
    if c < 0.45:
        return r.choice([1e308, -1e308, 0.1, 1e-320])
    if c < 0.55:
        return r.choice([None, True, False])
    if c < 0.65 and depth < 4:
        return {word(r): jvalue(r, depth + 1)}
    if c < 0.75 and depth < 4:
        return [jvalue(r, depth + 1) for _ in range(r.randint(0, 3))]
    return "".join(r.choice("abc'\"\\{}[](),.\u00e9\n\t") for _ in range(r.randint(0, 20)))


def headers(r, key, token):
    h = {"apikey": key}
    if token:
        h["Authorization"] = "Bearer " + token
    if r.random() < 0.3:
        h["Prefer"] = ",".join(r.sample(["count=exact", "count=planned", "count=estimated", "return=representation",
                                         "return=minimal", "resolution=merge-duplicates", "resolution=ignore-duplicates",
                                         "tx=rollback", "missing=default", "handling=strict", "x=y"], r.randint(1, 3)))
    if r.random() < 0.2:
        h["Accept"] = r.choice(["text/csv", "application/vnd.pgrst.object+json", "application/geo+json", "*/*",
                                "application/json;q=0.1", "text/plain", "application/octet-stream", "bogus"])
    if r.random() < 0.2:
        h["Range"] = r.choice(["0-9", "5-", "-1", "10-0", "x", "0-99999999999999999999", ""])
        h["Range-Unit"] = "items"
    if r.random() < 0.1:
        h["Accept-Profile"] = r.choice(["public", "app", "storage", "auth", "x"])
    if r.random() < 0.1:
        h["Content-Profile"] = r.choice(["public", "app", "x"])
    return h


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("base")
    ap.add_argument("anon")
    ap.add_argument("--catalog", required=True)
    ap.add_argument("--requests", type=int, default=20000)
    ap.add_argument("--token", action="append", default=[])
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--threads", type=int, default=4)
    a = ap.parse_args()
    total = min(a.requests, 20000)
    url = urllib.parse.urlparse(a.base)
    if url.hostname not in ("127.0.0.1", "localhost", "::1"):
        sys.exit("loopback only")

    relations, procedures = {}, []
    with open(a.catalog, encoding="utf-8") as listing:
        for line in listing:
            fields = line.split()
            if len(fields) >= 2 and fields[0] == "rel":
                relations[fields[1]] = fields[2:]
            elif len(fields) == 2 and fields[0] == "rpc":
                procedures.append(fields[1])
    if not relations:
        sys.exit("the catalog names no relation")
    print(f"{len(relations)} relations, {len(procedures)} procedures from the catalog", flush=True)

    statuses = Counter()
    failures = []
    lock = threading.Lock()
    callers = [None] + a.token

    def worker(index):
        r = random.Random(a.seed * 1000 + index)
        c = http.client.HTTPConnection(url.hostname, url.port, timeout=60)
        for n in range(index, total, a.threads):
            token = r.choice(callers)
            h = headers(r, a.anon, token)
            kind = r.random()
            if kind < 0.55 or not procedures:
                rel = r.choice(list(relations)) if r.random() < 0.95 else r.choice(ODD).replace(" ", "%20")
                cols = relations.get(rel, [])
                method = r.choice(["GET", "GET", "HEAD", "POST", "PATCH", "DELETE", "PUT", "OPTIONS"])
                target = "/rest/v1/" + urllib.parse.quote(rel, safe="") + "?" + query(r, cols)
                data = None if method in ("GET", "HEAD", "OPTIONS") or r.random() < 0.1 else json.dumps(body(r, cols))
            elif kind < 0.9:
                fn = r.choice(procedures)
                method = r.choice(["POST", "POST", "GET"])
                args = body(r, ["p_" + word(r) for _ in range(3)])
                if method == "GET":
                    target = "/rest/v1/rpc/" + fn + "?" + (urllib.parse.urlencode(args, safe="(),") if isinstance(args, dict) else query(r, []))
                    data = None
                else:
                    target = "/rest/v1/rpc/" + fn + ("?" + query(r, []) if r.random() < 0.3 else "")
                    data = json.dumps(args)
            else:
                method = r.choice(["GET", "POST", "DELETE"])
                target = "/rest/v1/" + "".join(r.choice("abc%/?&=()._-*!:;,'\"\\") for _ in range(r.randint(0, 60)))
                data = "".join(r.choice("{}[]\":,abc01 \\") for _ in range(r.randint(0, 80))) if method == "POST" else None
            if data is not None:
                h["Content-Type"] = r.choice(["application/json"] * 8 + ["text/csv", "application/x-www-form-urlencoded", "x"])
            target = printable(target)
            try:
                c.request(method, target, body=data.encode() if data is not None else None, headers=h)
                resp = c.getresponse()
                resp.read()
                status = resp.status
                if resp.getheader("connection", "").lower() == "close":
                    c.close()
                    c = http.client.HTTPConnection(url.hostname, url.port, timeout=60)
            except Exception as error:  # a dropped connection counts as a failure
                status = "dropped"
                c.close()
                c = http.client.HTTPConnection(url.hostname, url.port, timeout=60)
                with lock:
                    failures.append((status, method, target[:300], repr(error)[:300]))
            with lock:
                statuses[status] += 1
                if isinstance(status, int) and status >= 500:
                    failures.append((status, method, target[:300], (data or "")[:300]))

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(a.threads)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("requests:", sum(statuses.values()))
    for status, count in sorted(statuses.items(), key=lambda kv: str(kv[0])):
        print(f"  {status}: {count}")
    for f in failures[:50]:
        print("FAIL", *f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
