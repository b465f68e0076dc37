-- The address book's list counted each entry's work orders in a query of its own, and the rule
-- on the uses asked, use by use, whether its entry and its customer are the company's (two
-- function calls a row that the planner cannot look into): 50,000 entries with three uses each
-- took 6 s for the first 100. Each entry's count of work orders is now kept as its uses are
-- written, and the list reads the counts beside the entries.

-- The number of distinct work orders in which an entry was used for a customer of the entry's
-- company. Entries without a use have no row.
CREATE TABLE IF NOT EXISTS app.address_trip_counts (
    address_id uuid PRIMARY KEY REFERENCES public.addresses (id) ON DELETE CASCADE,
    trips integer NOT NULL
);
ALTER TABLE app.address_trip_counts ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS address_trip_counts_company ON app.address_trip_counts;
CREATE POLICY address_trip_counts_company ON app.address_trip_counts FOR SELECT TO authenticated
    USING (address_id IN (SELECT a.id FROM public.addresses a));
REVOKE ALL ON app.address_trip_counts FROM PUBLIC, anon;
GRANT SELECT ON app.address_trip_counts TO authenticated, service_role;

-- Counts the given entries' work orders again.
CREATE OR REPLACE FUNCTION app.count_address_trips(p_ids uuid[]) RETURNS void
LANGUAGE sql SECURITY DEFINER
SET search_path = ''
AS $$
  DELETE FROM app.address_trip_counts k WHERE k.address_id = ANY (p_ids);
  INSERT INTO app.address_trip_counts (address_id, trips)
  SELECT x.address_id, count(DISTINCT x.trip_id)
  FROM public.address_customer_usages x
  JOIN public.addresses a ON a.id = x.address_id
  JOIN public.customers c ON c.id = x.customer_id AND c.company_id = a.company_id
  WHERE x.address_id = ANY (p_ids)
  GROUP BY x.address_id
  HAVING count(DISTINCT x.trip_id) > 0
$$;
REVOKE ALL ON FUNCTION app.count_address_trips(uuid[]) FROM PUBLIC;

-- Whole statements at a time: the entries of the uses written, as they were and as they are.
CREATE OR REPLACE FUNCTION app.keep_inserted_address_trip_counts() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  PERFORM app.count_address_trips(ARRAY(SELECT DISTINCT w.address_id FROM written w));
  RETURN NULL;
END
$$;
CREATE OR REPLACE FUNCTION app.keep_updated_address_trip_counts() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  PERFORM app.count_address_trips(ARRAY(SELECT w.address_id FROM written w UNION SELECT r.address_id FROM replaced r));
  RETURN NULL;
END
$$;
CREATE OR REPLACE FUNCTION app.keep_deleted_address_trip_counts() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  PERFORM app.count_address_trips(ARRAY(SELECT DISTINCT r.address_id FROM replaced r));
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.keep_inserted_address_trip_counts(), app.keep_updated_address_trip_counts(),
    app.keep_deleted_address_trip_counts() FROM PUBLIC;

DROP TRIGGER IF EXISTS address_customer_usages_counts_inserted ON public.address_customer_usages;
CREATE TRIGGER address_customer_usages_counts_inserted AFTER INSERT ON public.address_customer_usages
    REFERENCING NEW TABLE AS written
    FOR EACH STATEMENT EXECUTE FUNCTION app.keep_inserted_address_trip_counts();
DROP TRIGGER IF EXISTS address_customer_usages_counts_updated ON public.address_customer_usages;
CREATE TRIGGER address_customer_usages_counts_updated AFTER UPDATE ON public.address_customer_usages
    REFERENCING OLD TABLE AS replaced NEW TABLE AS written
    FOR EACH STATEMENT EXECUTE FUNCTION app.keep_updated_address_trip_counts();
DROP TRIGGER IF EXISTS address_customer_usages_counts_deleted ON public.address_customer_usages;
CREATE TRIGGER address_customer_usages_counts_deleted AFTER DELETE ON public.address_customer_usages
    REFERENCING OLD TABLE AS replaced
    FOR EACH STATEMENT EXECUTE FUNCTION app.keep_deleted_address_trip_counts();
-- Bulk loads under session_replication_role = replica write uses too.
ALTER TABLE public.address_customer_usages ENABLE ALWAYS TRIGGER address_customer_usages_counts_inserted;
ALTER TABLE public.address_customer_usages ENABLE ALWAYS TRIGGER address_customer_usages_counts_updated;
ALTER TABLE public.address_customer_usages ENABLE ALWAYS TRIGGER address_customer_usages_counts_deleted;

SELECT app.count_address_trips(ARRAY(SELECT DISTINCT x.address_id FROM public.address_customer_usages x));

-- As before: at most p_limit entries of the caller's company (row-level security applies, the
-- function runs as the caller), most used first, then most recently used; the usage count is the
-- number of work orders in which the entry was used for a customer, at least 1.
CREATE OR REPLACE FUNCTION public.get_addresses_with_usage_count(p_limit integer)
RETURNS SETOF public.addresses
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
  SELECT a.id, a.company_id, a.company_name, a.preferred_loading_time, a.preferred_loading_time_type,
         a.preferred_loading_slot_end_time, a.address, a.lat, a.lng, a.place_id, a.last_used_comment,
         greatest(1, coalesce(k.trips, 0))::integer AS usage_count,
         a.last_used_at, a.created_at, a.updated_at
  FROM public.addresses a
  LEFT JOIN app.address_trip_counts k ON k.address_id = a.id
  ORDER BY greatest(1, coalesce(k.trips, 0)) DESC, a.last_used_at DESC, a.id
  LIMIT greatest(coalesce(p_limit, 0), 0)
$$;
REVOKE ALL ON FUNCTION public.get_addresses_with_usage_count(integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_addresses_with_usage_count(integer) TO authenticated, service_role;
