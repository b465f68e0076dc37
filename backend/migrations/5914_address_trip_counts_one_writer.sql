-- Two work orders saved at once that use one address-book entry each counted the entry's work
-- orders again: each deleted the entry's count (neither saw the other's yet) and inserted a new
-- one, and the later insert failed on the entry's key, so its whole save failed. One writer of an
-- entry's count at a time now: the entries are taken in one order, so that two saves of several
-- entries cannot wait on each other, and each count is read once the save before it has
-- committed, so it holds both saves' uses.
CREATE OR REPLACE FUNCTION app.count_address_trips(p_ids uuid[]) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  v_id uuid;
BEGIN
  FOR v_id IN SELECT DISTINCT u.id FROM unnest(p_ids) AS u(id) WHERE u.id IS NOT NULL ORDER BY u.id LOOP
    PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtextextended('app.address_trip_counts:' || v_id::text, 0));
  END LOOP;
  DELETE FROM app.address_trip_counts k WHERE k.address_id = ANY (p_ids);
  INSERT INTO app.address_trip_counts (address_id, trips)
  SELECT x.address_id, count(DISTINCT x.trip_id)
  FROM public.address_customer_usages x
  JOIN public.addresses a ON a.id = x.address_id
  JOIN public.customers c ON c.id = x.customer_id AND c.company_id = a.company_id
  WHERE x.address_id = ANY (p_ids)
  GROUP BY x.address_id
  HAVING count(DISTINCT x.trip_id) > 0
  ON CONFLICT (address_id) DO UPDATE SET trips = EXCLUDED.trips;
END
$$;
REVOKE ALL ON FUNCTION app.count_address_trips(uuid[]) FROM PUBLIC;
