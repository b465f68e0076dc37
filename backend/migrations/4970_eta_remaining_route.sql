-- The route a followed truck still has to drive to its target stop, as the ETA monitor last
-- followed it (the planned leg from the truck's place on it, or the live reroute), stored with
-- the prediction so that the GPS screens draw it. [[latitude, longitude], ...]; none while the
-- truck is not placed on any route.

ALTER TABLE public.gps_eta_predictions ADD COLUMN IF NOT EXISTS remaining_route jsonb
    CHECK (remaining_route IS NULL OR jsonb_typeof(remaining_route) = 'array');
