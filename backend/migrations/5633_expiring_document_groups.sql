-- The dashboard's expiring documents counted per urgency group by the backend, with only the first
-- few of each group, so that a company with thousands of expired documents is not sent every one.
-- The groups follow the days until the expiry in Sofia: below 0 expired, 0-7 critical, 8-14
-- warning, later notice (up to today + p_days_ahead, past ones included). The sources are the
-- registered views of get_expiring_documents (security_invoker: the caller's row-level security
-- decides) and the function runs as the caller.
CREATE OR REPLACE FUNCTION public.dashboard_expiring_document_groups(p_company_id uuid, p_days_ahead integer DEFAULT 30,
                                                                    p_rows_per_group integer DEFAULT 2)
RETURNS jsonb
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  parts text[];
  result jsonb;
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  SELECT array_agg(format($q$
      SELECT s.id::text, s.document_type::text, s.title::text, s.expiration_date::timestamptz,
             s.entity_id::text, s.entity_name::text, s.entity_type::text
      FROM %I.%I s WHERE s.company_id = $1$q$, n.nspname, c.relname) ORDER BY r.source)
    INTO parts
  FROM app.expiring_document_sources r
  JOIN pg_catalog.pg_class c ON c.oid = r.relation
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace;
  IF parts IS NULL THEN
    parts := ARRAY['SELECT NULL::text, NULL::text, NULL::text, NULL::timestamptz, NULL::text, NULL::text, NULL::text WHERE false'];
  END IF;
  EXECUTE format($q$
    WITH dated AS (
      SELECT x.*, (x.expiration_date AT TIME ZONE 'Europe/Sofia')::date - app.today_sofia() AS days
      FROM (%s) AS x (id, document_type, title, expiration_date, entity_id, entity_name, entity_type)
      WHERE (x.expiration_date AT TIME ZONE 'Europe/Sofia')::date <= app.today_sofia() + $2
    ), grouped AS (
      SELECT d.*, g.urgency,
             row_number() OVER (PARTITION BY g.urgency ORDER BY d.expiration_date, d.id) AS place
      FROM dated d
      CROSS JOIN LATERAL (SELECT CASE WHEN d.days < 0 THEN 'expired' WHEN d.days <= 7 THEN 'critical'
                                      WHEN d.days <= 14 THEN 'warning' ELSE 'notice' END AS urgency) g
    ), counted AS (
      SELECT urgency, count(*) AS total,
             jsonb_agg(jsonb_build_object(
               'id', id, 'document_type', document_type, 'title', title, 'expiration_date', expiration_date,
               'days_until_expiration', days, 'entity_id', entity_id, 'entity_name', entity_name,
               'entity_type', entity_type) ORDER BY place) FILTER (WHERE place <= $3) AS first
      FROM grouped GROUP BY urgency
    )
    SELECT jsonb_agg(jsonb_build_object('urgency', u.urgency, 'count', coalesce(c.total, 0),
                                        'documents', coalesce(c.first, '[]'::jsonb)) ORDER BY u.rank)
    FROM (VALUES ('expired', 0), ('critical', 1), ('warning', 2), ('notice', 3)) AS u (urgency, rank)
    LEFT JOIN counted c ON c.urgency = u.urgency$q$,
    array_to_string(parts, ' UNION ALL '))
  INTO result USING p_company_id, coalesce(p_days_ahead, 30), greatest(coalesce(p_rows_per_group, 2), 0);
  RETURN result;
END
$$;
REVOKE ALL ON FUNCTION public.dashboard_expiring_document_groups(uuid, integer, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.dashboard_expiring_document_groups(uuid, integer, integer) TO authenticated, service_role;
