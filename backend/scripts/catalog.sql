-- The exposed relations with their columns and the exposed procedures, for fuzz-rest.py:
--   psql -At -f catalog.sql > catalog.txt
SELECT 'rel ' || c.relname || ' ' || coalesce(string_agg(a.attname, ' ' ORDER BY a.attnum), '')
FROM pg_class c
JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = 'public'
LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
WHERE c.relkind IN ('r', 'v', 'm', 'p')
GROUP BY c.relname;
SELECT DISTINCT 'rpc ' || p.proname
FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace AND n.nspname = 'public';
