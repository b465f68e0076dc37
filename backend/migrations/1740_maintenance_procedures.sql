-- Maintenance procedures that must decide on the server: the schedule a recorded service counts
-- for (found or created under a lock per vehicle, so two saves at once make one schedule), and a
-- vehicle's service history, its maintenance records merged with the expense lines booked to it.
-- Both run with the caller's rights: the row level security of the tables decides what they see.

-- The default intervals of each kind of maintenance, those the application offers for a new plan.
CREATE OR REPLACE FUNCTION app.maintenance_type_defaults(p_maintenance_type text,
    OUT interval_km double precision, OUT interval_days integer)
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT d.km, d.days FROM (VALUES
    ('service', 25000::double precision, 180),
    ('oil_change', 15000, 180),
    ('tire_rotation', 15000, 180),
    ('brake_inspection', 20000, 180),
    ('air_filter', 30000, 365),
    ('fuel_filter', 30000, 365),
    ('transmission_service', 60000, 730),
    ('coolant_flush', 60000, 730),
    ('full_service', 25000, 180),
    ('custom', 10000, 90)) AS d (kind, km, days)
  WHERE d.kind = p_maintenance_type
$$;
GRANT EXECUTE ON FUNCTION app.maintenance_type_defaults(text) TO authenticated, service_role;

-- The active schedule a service of this kind on the vehicle counts for: the one of the same kind
-- and name (trimmed, in any letter case), else (not custom) the first of the same kind, the
-- shortest kilometre interval first; else a new one with the kind's default intervals and
-- reminders on. Saves of the same vehicle wait for each other, so they agree on one schedule.
CREATE OR REPLACE FUNCTION public.ensure_maintenance_schedule(p_truck_id uuid, p_maintenance_type text,
    p_custom_type_name text DEFAULT NULL)
RETURNS public.maintenance_schedules
LANGUAGE plpgsql VOLATILE SECURITY INVOKER
SET search_path = ''
AS $$
DECLARE
  company uuid;
  wanted text := lower(btrim(coalesce(p_custom_type_name, '')));
  defaults record;
  found_row public.maintenance_schedules;
BEGIN
  SELECT d.interval_km, d.interval_days INTO defaults FROM app.maintenance_type_defaults(p_maintenance_type) d;
  IF defaults.interval_km IS NULL THEN
    RAISE EXCEPTION 'Unknown maintenance type' USING ERRCODE = '22023';
  END IF;
  IF length(p_custom_type_name) > 120 THEN
    RAISE EXCEPTION 'Maintenance name is too long' USING ERRCODE = '22001';
  END IF;
  SELECT t.company_id INTO company FROM public.trucks t
  WHERE t.id = p_truck_id AND t.company_id = app.current_company_id();
  IF company IS NULL THEN
    RAISE EXCEPTION 'Vehicle not found' USING ERRCODE = '42501';
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('maintenance_schedule:' || p_truck_id::text, 0));

  SELECT s.* INTO found_row FROM public.maintenance_schedules s
  WHERE s.truck_id = p_truck_id AND s.is_active AND s.maintenance_type = p_maintenance_type
    AND lower(btrim(coalesce(s.custom_type_name, ''))) = wanted
  ORDER BY s.interval_km, s.created_at, s.id
  LIMIT 1;
  IF found_row.id IS NULL AND p_maintenance_type <> 'custom' THEN
    SELECT s.* INTO found_row FROM public.maintenance_schedules s
    WHERE s.truck_id = p_truck_id AND s.is_active AND s.maintenance_type = p_maintenance_type
    ORDER BY s.interval_km, s.created_at, s.id
    LIMIT 1;
  END IF;
  IF found_row.id IS NOT NULL THEN
    RETURN found_row;
  END IF;
  INSERT INTO public.maintenance_schedules (truck_id, company_id, maintenance_type, custom_type_name,
      interval_km, interval_days, reminders_enabled, is_active)
  VALUES (p_truck_id, company, p_maintenance_type, p_custom_type_name, defaults.interval_km,
      defaults.interval_days, true, true)
  RETURNING * INTO found_row;
  RETURN found_row;
END
$$;
REVOKE ALL ON FUNCTION public.ensure_maintenance_schedule(uuid, text, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.ensure_maintenance_schedule(uuid, text, text) TO authenticated, service_role;

-- One page of a vehicle's service history, newest first on (occurred_at, source_kind, source_id):
-- its maintenance records and the lines of its company's incoming, not cancelled invoices that
-- carry the vehicle's identity. Encrypted texts pass through as stored. A category of none or
-- "all" keeps every row, "other" the lines without an item type, any other text the rows whose
-- item or maintenance type equals it in any letter case. The cursor is the last row of the page
-- before: all three parts or none.
CREATE OR REPLACE FUNCTION public.fleet_vehicle_history_page(p_truck_id uuid, p_category text DEFAULT NULL,
    p_before_at timestamptz DEFAULT NULL, p_before_source text DEFAULT NULL, p_before_id text DEFAULT NULL,
    p_limit integer DEFAULT 50)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
DECLARE
  category text := lower(btrim(coalesce(p_category, '')));
  identity uuid;
BEGIN
  IF p_limit IS NULL OR p_limit < 1 OR p_limit > 200 THEN
    RAISE EXCEPTION 'A page holds 1 to 200 rows' USING ERRCODE = '22023';
  END IF;
  IF length(p_category) > 120 OR length(p_before_id) > 64 THEN
    RAISE EXCEPTION 'History filter is too long' USING ERRCODE = '22001';
  END IF;
  IF (p_before_at IS NULL) <> (p_before_source IS NULL) OR (p_before_at IS NULL) <> (p_before_id IS NULL)
     OR p_before_source NOT IN ('maintenance_record', 'expense_invoice') THEN
    RAISE EXCEPTION 'The history cursor needs its time, source and id' USING ERRCODE = '22023';
  END IF;
  SELECT t.vehicle_identity_id INTO identity FROM public.trucks t
  WHERE t.id = p_truck_id AND t.company_id = app.current_company_id();
  IF NOT FOUND THEN
    RETURN '[]'::jsonb;
  END IF;
  RETURN (
  WITH merged AS (
    SELECT m.id::text AS source_id, 'maintenance_record'::text AS source_kind, m.service_date AS occurred_at,
      jsonb_build_object(
        'source_id', m.id::text, 'source_kind', 'maintenance_record',
        'description', coalesce(nullif(btrim(m.custom_type_name), ''), m.maintenance_type),
        'subtotal', coalesce(m.cost, 0), 'category', m.maintenance_type, 'notes', m.notes,
        'reference_number', NULL, 'occurred_at', m.service_date, 'currency', m.currency,
        'counterpart_name', m.service_provider, 'odometer_at_service', m.odometer_at_service,
        'quantity', NULL, 'unit_price', NULL, 'invoice_id', m.source_invoice_id) AS row_json,
      m.maintenance_type AS kind
    FROM public.maintenance_records m
    WHERE m.truck_id = p_truck_id
    UNION ALL
    SELECT l.id::text, 'expense_invoice', coalesce(l.transaction_date, i.issue_date::timestamptz),
      jsonb_build_object(
        'source_id', l.id::text, 'source_kind', 'expense_invoice', 'description', l.description,
        'subtotal', coalesce(l.net_amount_override, l.quantity * l.unit_price), 'category', l.item_type,
        'notes', l.notes, 'reference_number', i.invoice_number,
        'occurred_at', coalesce(l.transaction_date, i.issue_date::timestamptz), 'currency', i.currency,
        'counterpart_name', i.client_name, 'odometer_at_service', NULL, 'quantity', l.quantity,
        'unit_price', l.unit_price, 'invoice_id', i.id, 'vehicle_identity_id', l.vehicle_identity_id,
        'vehicle', l.vehicle),
      nullif(btrim(l.item_type), '')
    FROM public.invoice_line_items l
    JOIN public.invoices i ON i.id = l.invoice_id
    WHERE identity IS NOT NULL AND l.vehicle_identity_id = identity::text
      AND i.payment_type = 'credit' AND i.status <> 'cancelled' AND i.company_id = app.current_company_id()
  )
  , page AS (
    SELECT merged.* FROM merged
    WHERE (category IN ('', 'all')
           OR (category = 'other' AND merged.kind IS NULL)
           OR lower(merged.kind) = category)
      AND (p_before_at IS NULL
           OR (merged.occurred_at, merged.source_kind, merged.source_id) < (p_before_at, p_before_source, p_before_id))
    ORDER BY merged.occurred_at DESC, merged.source_kind DESC, merged.source_id DESC
    LIMIT p_limit
  )
  SELECT coalesce(jsonb_agg(page.row_json ORDER BY page.occurred_at DESC, page.source_kind DESC, page.source_id DESC),
      '[]'::jsonb)
  FROM page);
END
$$;
REVOKE ALL ON FUNCTION public.fleet_vehicle_history_page(uuid, text, timestamptz, text, text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.fleet_vehicle_history_page(uuid, text, timestamptz, text, text, integer)
    TO authenticated, service_role;
