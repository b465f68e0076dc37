-- The home queue of completed work orders without documents reads its page in the order of an index
-- of the company's completed work orders and stops at the page's last row, instead of gathering,
-- counting and sorting every one of them before the page is cut. Its count walks the same index and
-- meets the attachments by their work order's index (the ids are compared as they are, not as
-- texts, so that index serves). The drafts queue reads as before.

CREATE INDEX IF NOT EXISTS trips_company_completed_updated_idx
    ON public.trips (company_id, updated_at DESC, (id::text)) INCLUDE (id)
    WHERE status = 'completed';

CREATE OR REPLACE FUNCTION public.dashboard_home_queue(p_company_id uuid, p_category text, p_offset integer,
                                                       p_limit integer)
RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  source record;
  parts text[] := '{}';
  items jsonb;
  total bigint;
  page_offset integer := greatest(coalesce(p_offset, 0), 0);
  page_limit integer := least(greatest(coalesce(p_limit, 20), 0), 500);
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  IF p_category IS NULL OR p_category NOT IN ('drafts', 'missing_paperwork') THEN
    RAISE EXCEPTION 'unknown home queue: %', p_category USING ERRCODE = '22023';
  END IF;
  IF p_category = 'missing_paperwork' THEN
    SELECT count(*) INTO total
    FROM public.trips r
    WHERE r.company_id = p_company_id AND r.status = 'completed'
      AND NOT EXISTS (SELECT 1 FROM public.trip_custom_attachments a WHERE a.trip_id = r.id);
    SELECT coalesce(jsonb_agg(jsonb_build_object('record_type', 'work_order', 'record_id', p.record_id,
                                                 'record_number', p.record_number, 'updated_at', p.updated_at)
                              ORDER BY p.updated_at DESC, p.record_id), '[]'::jsonb)
    INTO items
    FROM (SELECT r.id::text AS record_id, coalesce(r.trip_number::text, '') AS record_number, r.updated_at
          FROM public.trips r
          WHERE r.company_id = p_company_id AND r.status = 'completed'
            AND NOT EXISTS (SELECT 1 FROM public.trip_custom_attachments a WHERE a.trip_id = r.id)
          ORDER BY r.updated_at DESC, r.id::text
          OFFSET page_offset LIMIT page_limit) p;
    RETURN jsonb_build_object('items', items, 'total_count', total);
  END IF;
  FOR source IN SELECT * FROM app.home_record_sources() LOOP
    IF app.has_columns('public.' || source.relation,
                       ARRAY['id', 'company_id', 'updated_at', 'status', source.number_column]) THEN
      parts := parts || format($q$
        SELECT %L::text, r.id::text, coalesce(r.%I::text, ''), r.updated_at
        FROM public.%I r WHERE r.company_id = $1 AND r.status::text = 'draft'$q$,
        source.record_type, source.number_column, source.relation);
    END IF;
  END LOOP;
  IF cardinality(parts) = 0 THEN
    RETURN jsonb_build_object('items', '[]'::jsonb, 'total_count', 0);
  END IF;
  EXECUTE format($q$
    WITH queue (record_type, record_id, record_number, updated_at) AS (%s)
    SELECT (SELECT count(*) FROM queue),
           coalesce((SELECT jsonb_agg(jsonb_build_object('record_type', p.record_type, 'record_id', p.record_id,
                                                         'record_number', p.record_number, 'updated_at', p.updated_at)
                                      ORDER BY p.updated_at DESC, p.record_id)
                     FROM (SELECT * FROM queue ORDER BY updated_at DESC, record_id
                           OFFSET $2 LIMIT $3) p), '[]'::jsonb)$q$,
    array_to_string(parts, ' UNION ALL '))
  INTO total, items USING p_company_id, page_offset, page_limit;
  RETURN jsonb_build_object('items', items, 'total_count', total);
END
$$;
