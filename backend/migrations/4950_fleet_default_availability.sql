-- A vehicle whose availability was never moved is available: moving it already starts from
-- "available" when it has no state row (app.fleet_move_vehicle), so the snapshot says the same
-- instead of leaving a new vehicle without a state, which the fleet screens show as "Unavailable".
CREATE OR REPLACE FUNCTION public.fleet_operations_snapshot(p_truck_ids text[])
RETURNS jsonb
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  ids uuid[];
BEGIN
  IF coalesce(cardinality(p_truck_ids), 0) > 100 THEN
    RAISE EXCEPTION 'At most 100 vehicles per snapshot' USING ERRCODE = '22023';
  END IF;
  SELECT coalesce(array_agg(t.id), '{}') INTO ids
  FROM public.trucks t
  WHERE t.company_id = app.current_company_id()
    AND t.id::text IN (SELECT lower(candidate) FROM unnest(coalesce(p_truck_ids, '{}')) AS candidate);
  RETURN jsonb_build_object(
    'states', coalesce((SELECT jsonb_agg(q.state ORDER BY q.truck_id) FROM (
                          SELECT s.truck_id, to_jsonb(s) AS state FROM public.fleet_vehicle_states s
                          WHERE s.truck_id = ANY (ids)
                          UNION ALL
                          SELECT t.id, jsonb_build_object('truck_id', t.id, 'company_id', t.company_id, 'state', 'available',
                                                          'reason', NULL, 'expected_return_at', NULL, 'updated_at', NULL)
                          FROM public.trucks t
                          WHERE t.id = ANY (ids)
                            AND NOT EXISTS (SELECT 1 FROM public.fleet_vehicle_states s WHERE s.truck_id = t.id)) q), '[]'::jsonb),
    'defects', coalesce((SELECT jsonb_agg(to_jsonb(d) ORDER BY d.created_at DESC, d.id) FROM public.fleet_defects d
                         WHERE d.truck_id = ANY (ids) AND d.status = 'open'), '[]'::jsonb),
    'repairs', coalesce((SELECT jsonb_agg(to_jsonb(r) ORDER BY r.created_at DESC, r.id) FROM public.fleet_repair_jobs r
                         WHERE r.truck_id = ANY (ids) AND r.status IN ('planned', 'in_progress')), '[]'::jsonb),
    'inspections', coalesce((SELECT jsonb_agg(to_jsonb(i) ORDER BY i.performed_at DESC, i.id) FROM public.fleet_inspections i
                             WHERE i.truck_id = ANY (ids)), '[]'::jsonb),
    'downtime', coalesce((SELECT jsonb_agg(to_jsonb(w) ORDER BY w.started_at DESC, w.id) FROM public.fleet_downtime w
                          WHERE w.truck_id = ANY (ids) AND w.ended_at IS NULL), '[]'::jsonb));
END
$$;
REVOKE ALL ON FUNCTION public.fleet_operations_snapshot(text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.fleet_operations_snapshot(text[]) TO authenticated, service_role;
