-- The tachograph page's list of saved downloads a page at a time. The page read every download of
-- the company (newest first, in pages of 200) and searched and counted them in the client; a busy
-- company holds thousands. The list now asks for the newest page of the downloads its kind and
-- search admit, the next page after the last row it holds, and the counts its chips and badge
-- show.
--
-- The search is the list's own: the text is trimmed and found whatever its case in the file name,
-- the card number, the first and last name, the name shown (first and last name, or the card
-- number without them), the country code, the kind ("truck" for a vehicle unit, "driver" else) or
-- the name of the worker the download is linked to. A vehicle unit's download is the one whose
-- card number begins with "VU_".
--
-- The rows are the caller's company's, for the roles that read tachograph data: the tables' own
-- row rule, asked once for the statement.

CREATE INDEX IF NOT EXISTS tacho_imports_list_idx ON public.tacho_imports (company_id, imported_at DESC, id);

-- Whether the download is of the kind ('all', 'drivers' or 'trucks') and holds the search (already
-- trimmed and lowered; empty holds everywhere). Only the procedures below call this and the next
-- one, which the planner takes into their statements (a call of its own for each of thousands of
-- rows cost several times the scan); they name every object by its schema.
CREATE OR REPLACE FUNCTION app.tacho_import_listed(i public.tacho_imports, p_kind text, p_search text, p_worker_name text)
RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT (p_kind = 'all' OR (p_kind = 'trucks') = starts_with(i.driver_card_number, 'VU_'))
     AND (p_search = ''
          OR strpos(lower(concat_ws(' ', i.file_name, i.driver_card_number, nullif(i.driver_first_name, ''),
                   nullif(i.driver_last_name, ''),
                   coalesce(nullif(concat_ws(' ', nullif(i.driver_first_name, ''), nullif(i.driver_last_name, '')), ''),
                            i.driver_card_number),
                   nullif(i.driver_country_code, ''),
                   CASE WHEN starts_with(i.driver_card_number, 'VU_') THEN 'truck' ELSE 'driver' END)), p_search) > 0
          OR strpos(lower(coalesce(p_worker_name, '')), p_search) > 0)
$$;
REVOKE ALL ON FUNCTION app.tacho_import_listed(public.tacho_imports, text, text, text) FROM PUBLIC;

-- The list's search as the function above takes it.
CREATE OR REPLACE FUNCTION app.tacho_import_search(p_search text) RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
  SELECT lower(btrim(coalesce(p_search, ''), E' \t\n\r\f\v'))
$$;
REVOKE ALL ON FUNCTION app.tacho_import_search(text) FROM PUBLIC;

-- Up to p_limit (1 to 200) downloads the kind and search admit, newest first (one instant's by id),
-- after the row (p_after_imported_at, p_after_id) when it is given.
CREATE OR REPLACE FUNCTION public.tacho_imports_page(p_kind text DEFAULT 'all', p_search text DEFAULT NULL,
    p_after_imported_at timestamptz DEFAULT NULL, p_after_id uuid DEFAULT NULL, p_limit integer DEFAULT 60)
RETURNS SETOF public.tacho_imports
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  WITH caller AS (
    SELECT app.current_company_id() AS company_id, app.tacho_import_search(p_search) AS search
  )
  SELECT i.*
  FROM caller
  JOIN public.tacho_imports i ON i.company_id = caller.company_id
  LEFT JOIN public.workers w ON w.id = i.worker_id AND w.company_id = caller.company_id
  WHERE app.reads_tacho_of(caller.company_id)
    AND (p_after_imported_at IS NULL
         OR i.imported_at < p_after_imported_at
         OR (i.imported_at = p_after_imported_at AND i.id > p_after_id))
    AND app.tacho_import_listed(i, p_kind, caller.search, w.name)
  ORDER BY i.imported_at DESC, i.id
  LIMIT least(greatest(coalesce(p_limit, 60), 1), 200)
$$;
REVOKE ALL ON FUNCTION public.tacho_imports_page(text, text, timestamptz, uuid, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.tacho_imports_page(text, text, timestamptz, uuid, integer) TO authenticated, service_role;

-- The counts the list shows: every download, the vehicle units' among them, those the kind and
-- search admit, and the newest download's id (null without one), by which the page sees that the
-- list changed.
CREATE OR REPLACE FUNCTION public.tacho_imports_counts(p_kind text DEFAULT 'all', p_search text DEFAULT NULL)
RETURNS TABLE (import_count integer, vehicle_unit_count integer, matching_count integer, newest_id uuid)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  WITH caller AS (
    SELECT app.current_company_id() AS company_id, app.tacho_import_search(p_search) AS search
  ),
  listed AS (
    SELECT i.id, i.imported_at, starts_with(i.driver_card_number, 'VU_') AS vehicle_unit,
           app.tacho_import_listed(i, p_kind, caller.search, w.name) AS matching
    FROM caller
    JOIN public.tacho_imports i ON i.company_id = caller.company_id
    LEFT JOIN public.workers w ON w.id = i.worker_id AND w.company_id = caller.company_id
    WHERE app.reads_tacho_of(caller.company_id)
  )
  SELECT count(*)::integer,
         (count(*) FILTER (WHERE vehicle_unit))::integer,
         (count(*) FILTER (WHERE matching))::integer,
         (SELECT id FROM listed ORDER BY imported_at DESC, id LIMIT 1)
  FROM listed
$$;
REVOKE ALL ON FUNCTION public.tacho_imports_counts(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.tacho_imports_counts(text, text) TO authenticated, service_role;
