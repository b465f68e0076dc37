-- The address book's search read the 100 most used entries and filtered them in the client: an
-- entry beyond them was never found, however exactly its name was typed. The book now asks for the
-- entries holding the text, a page at a time in the list's own order.

-- At most p_limit entries of the caller's company (row-level security applies, the function runs
-- as the caller) whose company name, address or last comment contains p_text, whatever its case and
-- taken literally (% and _ match themselves), in the order of get_addresses_with_usage_count. An
-- empty or null text finds every entry, as that list does.
CREATE OR REPLACE FUNCTION public.search_addresses_with_usage_count(p_text text, p_limit integer)
RETURNS SETOF public.addresses
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
  WITH pattern AS (
    SELECT '%' || replace(replace(replace(lower(coalesce(p_text, '')), '\', '\\'), '%', '\%'), '_', '\_') || '%' AS p
  )
  SELECT a.id, a.company_id, a.company_name, a.preferred_loading_time, a.preferred_loading_time_type,
         a.preferred_loading_slot_end_time, a.address, a.lat, a.lng, a.place_id, a.last_used_comment,
         greatest(1, coalesce(k.trips, 0))::integer AS usage_count,
         a.last_used_at, a.created_at, a.updated_at
  FROM public.addresses a
  CROSS JOIN pattern
  LEFT JOIN app.address_trip_counts k ON k.address_id = a.id
  WHERE lower(a.company_name) LIKE pattern.p
     OR lower(a.address) LIKE pattern.p
     OR lower(coalesce(a.last_used_comment, '')) LIKE pattern.p
  ORDER BY greatest(1, coalesce(k.trips, 0)) DESC, a.last_used_at DESC, a.id
  LIMIT greatest(coalesce(p_limit, 0), 0)
$$;
REVOKE ALL ON FUNCTION public.search_addresses_with_usage_count(text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.search_addresses_with_usage_count(text, integer) TO authenticated, service_role;
